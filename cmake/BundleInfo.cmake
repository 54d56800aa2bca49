# What the application knows about itself, compiled into pelmora_platform. Keys and
# addresses are build settings: empty by default, so a plain build talks to no service.
# Set them on the command line (-DPELMORA_WEB_HOST=...) and never commit real values.
set(PELMORA_DISPLAY_NAME "Pelmora" CACHE STRING "Name shown to the user")
set(PELMORA_BUILD_NUMBER "1" CACHE STRING "Build number shown beside the version")
set(PELMORA_WEB_HOST "" CACHE STRING "Host of the product's web pages (no scheme, no path)")
set(PELMORA_API_HOST "" CACHE STRING "Host of the feedback server (no scheme, no path)")
set(PELMORA_SUPPORT_MAILBOX "" CACHE STRING "Support mail address")
set(PELMORA_ANALYTICS_APP_ID "" CACHE STRING "Usage analytics application identifier")
set(PELMORA_CRASH_REPORTER_KEY "" CACHE STRING "Crash reporter project key")
set(PELMORA_CRASH_REPORTER_ENVIRONMENT "" CACHE STRING "Crash reporter environment")

# Each value becomes a C++ string literal.
function(pelmora_string_literal variable value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${variable} "\"${value}\"" PARENT_SCOPE)
endfunction()

foreach(setting DISPLAY_NAME BUILD_NUMBER WEB_HOST API_HOST SUPPORT_MAILBOX ANALYTICS_APP_ID
                CRASH_REPORTER_KEY CRASH_REPORTER_ENVIRONMENT)
  pelmora_string_literal(PELMORA_${setting}_LITERAL "${PELMORA_${setting}}")
endforeach()
pelmora_string_literal(PELMORA_VERSION_LITERAL "${PROJECT_VERSION}")

configure_file("${PROJECT_SOURCE_DIR}/cmake/BundleValues.h.in"
               "${PROJECT_BINARY_DIR}/generated/platform/desktop/BundleValues.h" @ONLY)
target_include_directories(pelmora_platform PRIVATE "${PROJECT_BINARY_DIR}/generated")
