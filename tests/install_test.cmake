# cmake --install of the build into a scratch prefix, then the installed tree
# checked: cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DCONFIG= -DVERSION= -P install_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installcheck.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run_or_fail(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG}
            --prefix ${WORK_DIR}/prefix)
check_installed_tree(${WORK_DIR}/prefix ${SOURCE_DIR} ${VERSION})
file(REMOVE_RECURSE ${WORK_DIR})
