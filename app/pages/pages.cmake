# The program's icon, shown on the settings page's About tab.
qt_add_resources(mlv_pages melvanto_pages_icon PREFIX /assets BASE ${PROJECT_SOURCE_DIR}/assets
                 FILES ${PROJECT_SOURCE_DIR}/assets/icons/melvanto.svg)
