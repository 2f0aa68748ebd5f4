# packaging/debian_control.cmake — the CPack package's fields read from debian/control, so that the package
# scripts/build-deb.sh makes and the one dpkg-buildpackage makes from debian/ describe themselves alike.
# Included by CMakeLists.txt before include(CPack); sets the CPACK_DEBIAN_* fields and the summary.

file(READ ${CMAKE_SOURCE_DIR}/debian/control debianControl)

# A field's value: the rest of its line and every following line that begins with a space.
function(controlField name outVar)
    if(NOT debianControl MATCHES "(^|\n)${name}: ([^\n]*(\n [^\n]*)*)")
        message(FATAL_ERROR "debian/control has no ${name} field")
    endif()
    set(${outVar} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# A list of packages without debhelper's substitution variables, which CPack has no use for (it finds the
# libraries' packages itself), on one line.
function(controlRelations name outVar)
    controlField(${name} value)
    string(REGEX REPLACE "\\$\\{[^}]*\\},?" "" value "${value}")
    string(REGEX REPLACE "[ \n]+" " " value "${value}")
    string(STRIP "${value}" value)
    set(${outVar} "${value}" PARENT_SCOPE)
endfunction()

controlField(Maintainer CPACK_PACKAGE_CONTACT)
controlField(Section CPACK_DEBIAN_PACKAGE_SECTION)
controlField(Priority CPACK_DEBIAN_PACKAGE_PRIORITY)
controlField(Homepage CPACK_DEBIAN_PACKAGE_HOMEPAGE)
controlRelations(Depends CPACK_DEBIAN_PACKAGE_DEPENDS)
controlRelations(Recommends CPACK_DEBIAN_PACKAGE_RECOMMENDS)

# The summary is the description's first line; the long text follows, one space in front of each line and
# " ." for an empty one, which CPack writes back in that form.
controlField(Description description)
string(FIND "${description}" "\n" firstBreak)
string(SUBSTRING "${description}" 0 ${firstBreak} CPACK_PACKAGE_DESCRIPTION_SUMMARY)
math(EXPR longStart "${firstBreak} + 2")
string(SUBSTRING "${description}" ${longStart} -1 description)
string(REPLACE "\n .\n" "\n\n" description "${description}")
string(REPLACE "\n " "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
