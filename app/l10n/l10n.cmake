# Message tables: tools/l10n/gen_l10n.py turns app/l10n/messages/*.json into
# one C++ table class per language. It fails (and so the build) when a table
# lacks a key, has an unknown one or uses other arguments than the schema.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(MELVANTO_L10N_MESSAGES ${CMAKE_CURRENT_LIST_DIR}/messages)
set(MELVANTO_L10N_GENERATOR ${CMAKE_SOURCE_DIR}/tools/l10n/gen_l10n.py)
set(MELVANTO_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(MELVANTO_L10N_OUT ${MELVANTO_GENERATED_DIR}/l10n)

# One table class per language file ("zh-Hant.json" gives app_localizations_zh_hant.*).
file(GLOB MELVANTO_L10N_INPUTS CONFIGURE_DEPENDS ${MELVANTO_L10N_MESSAGES}/*.json)
set(MELVANTO_L10N_OUTPUTS ${MELVANTO_L10N_OUT}/app_localizations_accessors.inc)
foreach(input ${MELVANTO_L10N_INPUTS})
  get_filename_component(language ${input} NAME_WE)
  if(language STREQUAL "schema")
    continue()
  endif()
  string(TOLOWER ${language} stem)
  string(REPLACE "-" "_" stem ${stem})
  list(APPEND MELVANTO_L10N_OUTPUTS
    ${MELVANTO_L10N_OUT}/app_localizations_${stem}.h
    ${MELVANTO_L10N_OUT}/app_localizations_${stem}.cpp)
endforeach()

add_custom_command(
  OUTPUT ${MELVANTO_L10N_OUTPUTS}
  COMMAND Python3::Interpreter ${MELVANTO_L10N_GENERATOR}
          --messages ${MELVANTO_L10N_MESSAGES} --out ${MELVANTO_L10N_OUT}
  DEPENDS ${MELVANTO_L10N_GENERATOR} ${MELVANTO_L10N_INPUTS}
  COMMENT "Generating message tables"
  VERBATIM)
set_source_files_properties(${MELVANTO_L10N_OUTPUTS} PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
target_sources(mlv_l10n PRIVATE ${MELVANTO_L10N_OUTPUTS})
target_include_directories(mlv_l10n PUBLIC ${MELVANTO_GENERATED_DIR})

# The home date's skeleton expansion.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
target_link_libraries(mlv_l10n PRIVATE PkgConfig::ICU)
