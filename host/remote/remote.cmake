# Extra dependencies of remote control access, linked into OstrandCore:
# libcurl for FTP, Qt's private core API for the file-engine handler and
# QtKeychain for the desktop's secret store.
find_package(CURL REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Network)
find_package(Qt6Keychain REQUIRED)
target_link_libraries(OstrandCore PUBLIC Qt6::Network Qt6::CorePrivate PRIVATE CURL::libcurl Qt6Keychain::Qt6Keychain)
