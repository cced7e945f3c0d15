# The core's unit tests, named once for both builds: Linux (tests/cpp/CMakeLists.txt) and Windows
# under Wine (tests/windows/CMakeLists.txt). The rest test the assets, the codec and the compiled
# context, which the Windows build of the tests does not have.
set(VELORANE_PORTABLE_TESTS
  app_dirs_test.cpp
  file_io_test.cpp
  file_scope_test.cpp
  fs_service_test.cpp
  glob_test.cpp
  instance_election_test.cpp
  leftover_temporaries_test.cpp
  leveldb_log_test.cpp
  permissions_test.cpp
  router_test.cpp
  store_activity_test.cpp
  store_flush_test.cpp
  store_keeper_test.cpp
  store_logs_test.cpp
  store_notices_test.cpp
  test_support.cpp
  thread_test.cpp
)
set(VELORANE_LINUX_ONLY_TESTS
  assets_test.cpp
  codec_test.cpp
  context_test.cpp
)
