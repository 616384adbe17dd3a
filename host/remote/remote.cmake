# Remote control access, built into OstrandCore: the KM service, the FTP
# client and mirror, the file-engine handler and the stored credentials, with
# libcurl for FTP, Qt's private core API for the file-engine handler and
# QtKeychain for the desktop's secret store.
find_package(CURL REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Network)
find_package(Qt6Keychain REQUIRED)
target_sources(OstrandCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/credentialstore.cpp ${CMAKE_CURRENT_LIST_DIR}/credentialstore.h
    ${CMAKE_CURRENT_LIST_DIR}/ftpurlinfo.cpp ${CMAKE_CURRENT_LIST_DIR}/ftpurlinfo.h
    ${CMAKE_CURRENT_LIST_DIR}/kmservice.cpp ${CMAKE_CURRENT_LIST_DIR}/kmservice.h
    ${CMAKE_CURRENT_LIST_DIR}/kmserviceconnection.cpp ${CMAKE_CURRENT_LIST_DIR}/kmserviceconnection.h
    ${CMAKE_CURRENT_LIST_DIR}/qblockingftp.cpp ${CMAKE_CURRENT_LIST_DIR}/qblockingftp.h
    ${CMAKE_CURRENT_LIST_DIR}/remoteapplication.cpp ${CMAKE_CURRENT_LIST_DIR}/remoteapplication.h
    ${CMAKE_CURRENT_LIST_DIR}/remotecontrol.cpp ${CMAKE_CURRENT_LIST_DIR}/remotecontrol.h
    ${CMAKE_CURRENT_LIST_DIR}/remotecontrolfileenginehandler.cpp ${CMAKE_CURRENT_LIST_DIR}/remotecontrolfileenginehandler.h
    ${CMAKE_CURRENT_LIST_DIR}/remotecontrolftpfileengine.cpp ${CMAKE_CURRENT_LIST_DIR}/remotecontrolftpfileengine.h
    ${CMAKE_CURRENT_LIST_DIR}/remotecontrolftpfileenginecache.cpp ${CMAKE_CURRENT_LIST_DIR}/remotecontrolftpfileenginecache.h
    ${CMAKE_CURRENT_LIST_DIR}/remotecontrolkmservice.cpp ${CMAKE_CURRENT_LIST_DIR}/remotecontrolkmservice.h
    ${CMAKE_CURRENT_LIST_DIR}/remotecontrolmanager.cpp ${CMAKE_CURRENT_LIST_DIR}/remotecontrolmanager.h)
target_link_libraries(OstrandCore PUBLIC Qt6::Network Qt6::CorePrivate PRIVATE CURL::libcurl Qt6Keychain::Qt6Keychain)
