# Read by cpack when it makes the packages: every file in the ZIPs gets the
# time of the commit being packaged (SOURCE_DATE_EPOCH), so that two builds of
# one commit give the same bytes. A time already set in the environment wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_VEXA_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE vexa_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE vexa_git_result ERROR_QUIET)
  if(vexa_git_result EQUAL 0 AND vexa_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${vexa_epoch}")
  else()
    message(WARNING "No git commit to date the packaged files; their times are the build's")
  endif()
endif()
