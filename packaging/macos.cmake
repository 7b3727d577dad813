# Quillmere.app: the program, App.framework in Contents/Frameworks found through the run-path, the
# bundle's Info.plist and icon, Qt deployed into it, and signing with the sandbox entitlement only.
# The steps themselves are in macos-bundle.cmake, which the tests run on any system.
set(bundle_steps ${CMAKE_CURRENT_SOURCE_DIR}/macos-bundle.cmake)
set(icon ${PROJECT_SOURCE_DIR}/host/macos/Quillmere.icns)

# The icon goes to Contents/Resources, where CFBundleIconFile names it (CMake's MACOSX_PACKAGE_LOCATION).
target_sources(quillmere PRIVATE ${icon})
set_source_files_properties(${icon} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
# The Info.plist template is filled in from these properties and from CMAKE_OSX_DEPLOYMENT_TARGET,
# so LSMinimumSystemVersion always says the system the binaries were built for.
set_target_properties(quillmere PROPERTIES
    OUTPUT_NAME Quillmere
    MACOSX_BUNDLE ON
    MACOSX_BUNDLE_INFO_PLIST ${PROJECT_SOURCE_DIR}/host/macos/Info.plist.in
    MACOSX_BUNDLE_GUI_IDENTIFIER org.quillmere.Quillmere
    MACOSX_BUNDLE_BUNDLE_NAME Quillmere
    MACOSX_BUNDLE_ICON_FILE Quillmere.icns
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
    MACOSX_BUNDLE_BUNDLE_VERSION ${QUILLMERE_BUILD_NUMBER}
    INSTALL_RPATH "@executable_path/../Frameworks"
    BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(App PROPERTIES
    FRAMEWORK ON
    FRAMEWORK_VERSION A
    MACOSX_FRAMEWORK_IDENTIFIER org.quillmere.Quillmere.App
    INSTALL_NAME_DIR "@rpath")
# The framework goes inside the bundle at build time, links kept, so the built bundle runs as it is.
add_custom_command(TARGET quillmere POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSTEP=copy-framework -DFRAMEWORK=$<TARGET_BUNDLE_DIR:App>
            -DBUNDLE=$<TARGET_BUNDLE_DIR:quillmere> -P ${bundle_steps}
    VERBATIM)
# The text font, where the program looks for it: Contents/Resources/fonts.
add_custom_command(TARGET quillmere POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_CONTENT_DIR:quillmere>/Resources/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${QUILLMERE_TEXT_FONTS}
            $<TARGET_BUNDLE_CONTENT_DIR:quillmere>/Resources/fonts
    VERBATIM)
install(TARGETS quillmere BUNDLE DESTINATION .)

# Qt's deployment tool, from the Qt the project was configured with.
if(TARGET Qt6::macdeployqt)
    set(macdeployqt $<TARGET_FILE:Qt6::macdeployqt>)
else()
    find_program(QUILLMERE_MACDEPLOYQT macdeployqt HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} REQUIRED)
    set(macdeployqt ${QUILLMERE_MACDEPLOYQT})
endif()

# Signing: an identity from the environment of the build ("-" signs ad hoc, for this Mac only).
set(QUILLMERE_SIGN_IDENTITY "-" CACHE STRING "codesign identity for Quillmere.app")
set(entitlements ${PROJECT_SOURCE_DIR}/host/macos/Quillmere.entitlements)

# Deploying writes into the installed bundle, and signing must come after everything is in it.
install(CODE "
set(bundle \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Quillmere.app\")
execute_process(COMMAND \"${CMAKE_COMMAND}\" -DSTEP=deploy \"-DBUNDLE=\${bundle}\"
    \"-DMACDEPLOYQT=${macdeployqt}\" \"-DQML_DIR=${PROJECT_SOURCE_DIR}/ui/qml\" -P \"${bundle_steps}\"
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND \"${CMAKE_COMMAND}\" -DSTEP=sign \"-DBUNDLE=\${bundle}\"
    \"-DIDENTITY=${QUILLMERE_SIGN_IDENTITY}\" \"-DENTITLEMENTS=${entitlements}\" -P \"${bundle_steps}\"
    COMMAND_ERROR_IS_FATAL ANY)")
