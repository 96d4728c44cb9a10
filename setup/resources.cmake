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
