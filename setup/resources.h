// The resources of the two builds, compiled from zelkon.rc and novx.rc.
// A program links one of zk_resources_zelkon and zk_resources_novx.
#pragma once

#include "host/win16/resources.h"

const host::win16::ResourceSet& ZelkonResources();
const host::win16::ResourceSet& NovxResources();
