// Status codes of the support library: 0 is success, failures are negative
// 16-bit codes grouped by hundreds.
#pragma once

enum LibStatus : int {
  ERR_OK = 0,

  // memory
  ERR_NO_MEMORY = -100,
  ERR_NO_PAGE = -101,
  ERR_BAD_NEAR_FREE = -104,
  ERR_NO_FAR_MEMORY = -105,
  ERR_BAD_FAR_FREE = -106,
  ERR_NEAR_HEAP_DAMAGED = -107,
  ERR_HEAP_DAMAGED = -108,

  // files and streams; a failed open or create gives ERR_OPEN - errno
  ERR_OPEN = -200,
  ERR_WRITE = -251,
  ERR_READ = -252,
  ERR_CLOSE = -253,
  ERR_DISK_FULL = -254,
  ERR_SHORT_READ = -255,
  ERR_EOF = -256,
  ERR_SEEK = -257,
  ERR_MEMORY_STREAM = -259,

  // current directory and directory search
  ERR_NO_CWD = -700,
  ERR_BAD_ARGUMENT = -701,
  ERR_BAD_DRIVE = -703,
  ERR_PATH_NOT_FOUND = -750,
  ERR_NO_MATCH = -751,
  ERR_NO_MORE_ENTRIES = -752,

  // linked lists
  ERR_NO_LIST = -801,
  ERR_BAD_NODE = -802,
};
