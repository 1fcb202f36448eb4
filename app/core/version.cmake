# The program's version comes from the project() line of the root CMakeLists.txt.
target_compile_definitions(mlv_core PUBLIC MELVANTO_VERSION="${PROJECT_VERSION}")
