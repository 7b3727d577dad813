# Quillmere.app for macOS 12.0 or later on x86-64: the program, App.framework in
# Contents/Frameworks found through the run-path, the bundle's Info.plist, and signing with the
# sandbox entitlement only.
set_target_properties(quillmere PROPERTIES
    OUTPUT_NAME Quillmere
    MACOSX_BUNDLE ON
    MACOSX_BUNDLE_INFO_PLIST ${PROJECT_SOURCE_DIR}/host/macos/Info.plist.in
    MACOSX_BUNDLE_GUI_IDENTIFIER org.quillmere.Quillmere
    MACOSX_BUNDLE_BUNDLE_NAME Quillmere
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
    MACOSX_BUNDLE_BUNDLE_VERSION ${QUILLMERE_BUILD_NUMBER}
    INSTALL_RPATH "@executable_path/../Frameworks"
    BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(App PROPERTIES
    FRAMEWORK ON
    FRAMEWORK_VERSION A
    MACOSX_FRAMEWORK_IDENTIFIER org.quillmere.Quillmere.App
    INSTALL_NAME_DIR "@rpath")
# The framework goes inside the bundle at build time, so the built bundle runs as it is.
add_custom_command(TARGET quillmere POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_CONTENT_DIR:quillmere>/Frameworks
    COMMAND ${CMAKE_COMMAND} -E copy_directory $<TARGET_BUNDLE_DIR:App>
            $<TARGET_BUNDLE_CONTENT_DIR:quillmere>/Frameworks/App.framework)
# The text font, where the program looks for it: Contents/Resources/fonts.
add_custom_command(TARGET quillmere POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_CONTENT_DIR:quillmere>/Resources/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${QUILLMERE_TEXT_FONTS}
            $<TARGET_BUNDLE_CONTENT_DIR:quillmere>/Resources/fonts)
install(TARGETS quillmere BUNDLE DESTINATION .)

# Qt's deployment script copies into the bundle what the program and App.framework link (the Qt
# frameworks, QCoro) and the QML modules and plugins they load, so the bundle runs on a Mac without
# Qt. It runs before the signing below, which must cover everything it copies.
qt_generate_deploy_qml_app_script(TARGET quillmere FILENAME_VARIABLE deploy_script)
install(SCRIPT ${deploy_script})

# Signing: an identity from the environment of the build ("-" signs ad hoc). The hardened runtime
# comes with a real identity only: with an ad hoc signature its library validation can refuse the
# bundle's own frameworks, and the app would not start.
set(QUILLMERE_SIGN_IDENTITY "-" CACHE STRING "codesign identity for Quillmere.app")
if(QUILLMERE_SIGN_IDENTITY STREQUAL "-")
    set(hardened_runtime "")
else()
    set(hardened_runtime "--options runtime")
endif()
install(CODE "execute_process(COMMAND codesign --force --deep ${hardened_runtime}
    --entitlements \"${PROJECT_SOURCE_DIR}/host/macos/Quillmere.entitlements\"
    --sign \"${QUILLMERE_SIGN_IDENTITY}\" \"\${CMAKE_INSTALL_PREFIX}/Quillmere.app\"
    COMMAND_ERROR_IS_FATAL ANY)")
