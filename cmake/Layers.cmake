# Each library is seen only by the targets that link it. Sources include headers by
# folder ("jobs/RunController.h"), so each folder gets an include directory of its own
# in the build tree that holds nothing but a link named like the folder:
#
#   build/include/jobs/jobs -> <source>/jobs
#
# ulvaro_own_include(<target> <folder>) puts that directory on the target, PUBLIC for
# a library (whoever links it may include its headers), PRIVATE for a leaf such as a
# test program. A target that does not link a library, directly or through a PUBLIC
# link, cannot include that library's headers: the compiler does not find them.
function(ulvaro_own_include target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
