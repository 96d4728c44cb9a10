# What `cmake --install` puts where (GNUInstallDirs): the user programs, the
# sample media under share/zkmedia/media (read-only, as on the distribution
# disks), and the package's documents. The manual pages install from
# docs/man. The build's own tools (rc, the tests) stay in the build tree.
include(GNUInstallDirs)

install(TARGETS _tev_stf _tev_stf_novx flopver zkdisk rcview
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(zk_media_dest ${CMAKE_INSTALL_DATADIR}/zkmedia/media)
set(zk_read_only OWNER_READ GROUP_READ WORLD_READ)
set(zk_dir_modes OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(DIRECTORY ${ZK_MEDIA_DIR}/zelkon ${ZK_MEDIA_DIR}/novx ${ZK_MEDIA_DIR}/responses ${ZK_MEDIA_DIR}/diskette
        DESTINATION ${zk_media_dest}
        FILE_PERMISSIONS ${zk_read_only} DIRECTORY_PERMISSIONS ${zk_dir_modes})
install(FILES ${ZK_MEDIA_DIR}/zelkon-disks/DISK1.IMG ${ZK_MEDIA_DIR}/zelkon-disks/DISK2.IMG
              ${ZK_MEDIA_DIR}/zelkon-disks/DISK3.IMG
        DESTINATION ${zk_media_dest}/zelkon-disks PERMISSIONS ${zk_read_only})
install(FILES ${ZK_MEDIA_DIR}/novx.iso DESTINATION ${zk_media_dest} PERMISSIONS ${zk_read_only})

# The Debian changelog, compressed as Debian wants it (no name, no time).
find_program(ZK_GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${ZK_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(zk_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
