# View rotation, colours, glyph and the menu commands of the main window.
add_executable(view_menu_tests test_view_menu.cpp)
target_link_libraries(view_menu_tests PRIVATE ui Qt6::Test)
add_test(NAME view_menu_tests COMMAND view_menu_tests)
set_tests_properties(view_menu_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
