# The two builds' resources, compiled from their .rc files by tools/rc.
set(zk_rc_inputs
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs.rc
  ${CMAKE_CURRENT_SOURCE_DIR}/stf_ids.h
  ${CMAKE_CURRENT_SOURCE_DIR}/tev_stf.ico
  ${CMAKE_SOURCE_DIR}/host/win16/win16_defs.h)
zk_compile_rc(zk_resources_zelkon RC ${CMAKE_CURRENT_SOURCE_DIR}/zelkon.rc
  BUILD zelkon SYMBOL ZelkonResources DEPENDS ${zk_rc_inputs})
zk_compile_rc(zk_resources_novx RC ${CMAKE_CURRENT_SOURCE_DIR}/novx.rc
  BUILD novx SYMBOL NovxResources DEPENDS ${zk_rc_inputs})
# The resources' entry points and the control ids they share with the
# dialogs are theirs too: what links a build's resources may include them.
foreach(resources zk_resources_zelkon zk_resources_novx)
  target_sources(${resources} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/resources.h ${CMAKE_CURRENT_SOURCE_DIR}/stf_ids.h)
endforeach()
