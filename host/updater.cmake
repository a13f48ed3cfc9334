# The updater: build-time settings, the display-free library, the release engineers' check tool
# and the tests that run it against a loopback HTTPS server.
set(PAWNFORGE_UPDATE_ENDPOINT "https://updates.pawnforge.app/updates/latest.json"
    CACHE STRING "Where releases are announced (HTTPS, path /updates/latest.json)")
# Base64 of the project's minisign public-key file. Its secret key is never in the repository.
set(PAWNFORGE_UPDATE_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNUE4NzJGOUYwNkNCMjE2ClJXUVdzbXp3K1hLb0JadkdUL05HK2l3YWczdGJlNFN4VUpualpNS3VoaDVhTHhmOWEyNUFQclgrCg=="
    CACHE STRING "minisign public key releases must be signed with (152 characters of Base64)")

if(NOT PAWNFORGE_UPDATE_ENDPOINT MATCHES "^https://[^/]+/updates/latest\\.json$")
  message(FATAL_ERROR "PAWNFORGE_UPDATE_ENDPOINT must be https://{host}/updates/latest.json")
endif()
string(LENGTH "${PAWNFORGE_UPDATE_PUBKEY}" PUBKEY_LENGTH)
if(NOT PUBKEY_LENGTH EQUAL 152 OR NOT PAWNFORGE_UPDATE_PUBKEY MATCHES "^[A-Za-z0-9+/=]+$")
  message(FATAL_ERROR "PAWNFORGE_UPDATE_PUBKEY must be 152 characters of Base64")
endif()

find_package(CURL REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

add_library(pawnforge_updater STATIC
  src/core/updater/archive_install.cpp
  src/core/updater/ed25519_stream.cpp
  src/core/updater/facility_commands.cpp
  src/core/updater/https_client.cpp
  src/core/updater/minisign.cpp
  src/core/updater/progress_batcher.cpp
  src/core/updater/release.cpp
  src/core/updater/release_check.cpp
  src/core/updater/release_download.cpp
  src/core/updater/restart.cpp
  src/core/updater/run_program.cpp
  src/core/updater/shared_check.cpp
  src/core/updater/updater.cpp
  src/core/updater/version.cpp)
target_include_directories(pawnforge_updater PUBLIC src/core/updater)
target_link_libraries(pawnforge_updater PUBLIC pawnforge_core CURL::libcurl PkgConfig::SODIUM)
# The settings on their own, so that the end-to-end test's build of the program can replace them.
add_library(pawnforge_update_config OBJECT src/core/updater/update_config.cpp)
target_include_directories(pawnforge_update_config PRIVATE src/core/updater)
target_compile_definitions(pawnforge_update_config PRIVATE
  "PAWNFORGE_UPDATE_ENDPOINT=\"${PAWNFORGE_UPDATE_ENDPOINT}\""
  "PAWNFORGE_UPDATE_PUBKEY=\"${PAWNFORGE_UPDATE_PUBKEY}\"")
target_link_libraries(pawnforge PRIVATE pawnforge_updater pawnforge_update_config)

# Runs the program's own check, download and verification from the command line.
add_executable(pawnforge-update-check tools/update_check.cpp)
target_link_libraries(pawnforge-update-check PRIVATE pawnforge_updater)

# --- Tests ----------------------------------------------------------------------------------------
include(GoogleTest)
find_package(OpenSSL REQUIRED)
find_program(MINISIGN minisign REQUIRED)
find_program(OPENSSL_TOOL openssl REQUIRED)

add_executable(update_probe tests/updater/update_probe.cpp)
target_link_libraries(update_probe PRIVATE pawnforge_updater)

add_executable(updater_tests
  tests/test_support.cpp
  tests/updater/archive_install_test.cpp
  tests/updater/ed25519_stream_test.cpp
  tests/updater/facility_commands_test.cpp
  tests/updater/fixtures.cpp
  tests/updater/https_test_server.cpp
  tests/updater/minisign_test.cpp
  tests/updater/progress_batcher_test.cpp
  tests/updater/release_test.cpp
  tests/updater/restart_test.cpp
  tests/updater/size_limit_test.cpp
  tests/updater/tamper_test.cpp
  tests/updater/tool_test.cpp
  tests/updater/update_world.cpp
  tests/updater/version_test.cpp)
target_include_directories(updater_tests PRIVATE tests tests/updater)
target_link_libraries(updater_tests PRIVATE pawnforge_updater GTest::gtest_main OpenSSL::SSL
                      OpenSSL::Crypto)
target_compile_definitions(updater_tests PRIVATE
  FAKE_UCI_PATH="$<TARGET_FILE:fake_uci>"
  MINISIGN_PATH="${MINISIGN}"
  OPENSSL_PATH="${OPENSSL_TOOL}"
  UPDATE_CHECK_PATH="$<TARGET_FILE:pawnforge-update-check>"
  UPDATE_PROBE_PATH="$<TARGET_FILE:update_probe>"
  SIGN_RELEASE_PATH="${CMAKE_SOURCE_DIR}/scripts/sign-release")
add_dependencies(updater_tests pawnforge-update-check update_probe)
gtest_discover_tests(updater_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# The program as the end-to-end test installs and updates it: the same window and updater, its
# update settings read from the test's environment. Never installed or shipped.
add_executable(pawnforge_update_e2e $<TARGET_PROPERTY:pawnforge,SOURCES>
               tests/e2e/update_settings_from_env.cpp)
target_include_directories(pawnforge_update_e2e PRIVATE src/shell)
target_link_libraries(pawnforge_update_e2e PRIVATE pawnforge_assets pawnforge_core
                      pawnforge_updater PkgConfig::WEBKIT)
pawnforge_add_probes(pawnforge_update_e2e)

find_program(XVFB_RUN xvfb-run)
find_program(WEBKIT_WEBDRIVER WebKitWebDriver)
find_program(NODE node)
if(XVFB_RUN AND WEBKIT_WEBDRIVER AND NODE)
  add_test(NAME host_e2e_update
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/run" update.mjs
            "$<TARGET_FILE:pawnforge_update_e2e>" "${CMAKE_SOURCE_DIR}/scripts/sign-release")
  set_tests_properties(host_e2e_update PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
