# cmake --install of the build into a scratch prefix, then the installed tree
# checked: cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DCONFIG= -DVERSION= -P install_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installcheck.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run_or_fail(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG}
            --prefix ${WORK_DIR}/prefix)
check_installed_tree(${WORK_DIR}/prefix ${SOURCE_DIR} ${VERSION})

# The README's uninstall recipe: every file in the install manifest removed,
# then the tool's two documentation directories; nothing of the tool stays.
run_or_fail(ignored sh -c "xargs -d '\\n' rm -f -- < \"$1\"" sh ${BUILD_DIR}/install_manifest.txt)
file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE ${WORK_DIR}/prefix ${WORK_DIR}/prefix/*)
expect_equal("files left after removing those of install_manifest.txt" "${left}" "")
run_or_fail(ignored rmdir ${WORK_DIR}/prefix/share/doc/aimtrim/examples
            ${WORK_DIR}/prefix/share/doc/aimtrim)
file(REMOVE_RECURSE ${WORK_DIR})
