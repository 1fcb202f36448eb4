# The rail's logo mark: the bars of the application icon, drawn tinted.
qt_add_resources(mlv_shell melvanto_shell_logo PREFIX /assets/icons BASE ${PROJECT_SOURCE_DIR}/assets
                 FILES ${PROJECT_SOURCE_DIR}/assets/logo.svg)
