# The setup program's two builds: the same code with each build's resources.
add_executable(_tev_stf ${CMAKE_CURRENT_SOURCE_DIR}/zelkon_main.cpp)
target_link_libraries(_tev_stf PRIVATE zk_setup zk_resources_zelkon)
add_executable(_tev_stf_novx ${CMAKE_CURRENT_SOURCE_DIR}/novx_main.cpp)
target_link_libraries(_tev_stf_novx PRIVATE zk_setup zk_resources_novx)
