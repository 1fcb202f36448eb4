# Where the update check and analytics go. These are only the defaults: the
# keys "analyticsHost", "analyticsMeasurementId", "analyticsApiSecret",
# "updateHost" and "updateRepository" of prefs.json override them, and the
# environment variables MELVANTO_ANALYTICS_HOST and MELVANTO_UPDATE_HOST
# override the hosts (the test suite points both at the loopback interface).
set(MELVANTO_ANALYTICS_HOST "www.google-analytics.com" CACHE STRING "Host of the analytics collector")
set(MELVANTO_ANALYTICS_MEASUREMENT_ID "G-7TRW4KP0NM" CACHE STRING "Analytics measurement id (empty: send nothing)")
set(MELVANTO_ANALYTICS_API_SECRET "Hq3mLtN8wEs0JcUf6YbRkA" CACHE STRING "Analytics API secret (empty: send nothing)")
set(MELVANTO_UPDATE_HOST "github.com" CACHE STRING "Host of the release downloads")
set(MELVANTO_UPDATE_REPOSITORY "melvanto/melvanto" CACHE STRING "Owner and name of the project's repository")

set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/service_settings.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "MELVANTO_ANALYTICS_HOST=\"${MELVANTO_ANALYTICS_HOST}\""
  "MELVANTO_ANALYTICS_MEASUREMENT_ID=\"${MELVANTO_ANALYTICS_MEASUREMENT_ID}\""
  "MELVANTO_ANALYTICS_API_SECRET=\"${MELVANTO_ANALYTICS_API_SECRET}\""
  "MELVANTO_UPDATE_HOST=\"${MELVANTO_UPDATE_HOST}\""
  "MELVANTO_UPDATE_REPOSITORY=\"${MELVANTO_UPDATE_REPOSITORY}\"")
