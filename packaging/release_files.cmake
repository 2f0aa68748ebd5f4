# packaging/release_files.cmake — the files that name a release, made from the one version number and the
# release table. The version is project(VERSION) in CMakeLists.txt; the table of releases and their dates
# is debian/changelog, which dpkg reads as it stands and so cannot be generated. Everything else that names
# a version or a date (the metainfo's releases, the man page's header) is configured from those two here,
# so a bump is the version plus a new changelog entry, and a version without its entry stops the configure.
#
# Included by CMakeLists.txt, which calls makeReleaseFiles, or run alone (the packaging test makes the
# files of a made-up release):
#   cmake -DPROJECT_VERSION=0.3.0 -DCHANGELOG=path/changelog -DSOURCE_DIR=. -DOUTPUT_DIR=out -P this file

cmake_policy(VERSION 3.25) # run alone with -P, the script has no project's policies

set(monthNames Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# The changelog's trailer date, "Thu, 24 Dec 2026 16:00:00 +0000", as 2026-12-24.
function(isoDate rfcDate outVar)
    if(NOT rfcDate MATCHES "^[A-Za-z]+, +([0-9]+) ([A-Za-z]+) ([0-9]+) ")
        message(FATAL_ERROR "release_files: cannot read the date '${rfcDate}' in ${CHANGELOG}")
    endif()
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    list(FIND monthNames ${CMAKE_MATCH_2} month)
    if(month LESS 0)
        message(FATAL_ERROR "release_files: unknown month in '${rfcDate}' in ${CHANGELOG}")
    endif()
    math(EXPR month "${month} + 1")
    string(LENGTH "${day}" dayDigits)
    if(dayDigits EQUAL 1)
        set(day 0${day})
    endif()
    if(month LESS 10)
        set(month 0${month})
    endif()
    set(${outVar} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()

# Writes outputDir/namehere.6 and outputDir/io.github.namehere.namehere.metainfo.xml from sourceDir's
# packaging/*.in for PROJECT_VERSION, and sets NAMEHERE_DEBIAN_REVISION (the "1" of 0.3.0-1) and
# NAMEHERE_RELEASE_DATE (YYYY-MM-DD) in the caller's scope. Stops when the changelog's first entry is of
# another version.
function(makeReleaseFiles changelog sourceDir outputDir)
    set(CHANGELOG ${changelog}) # named in isoDate's messages
    file(STRINGS "${CHANGELOG}" changelogLines REGEX "^(namehere \\(| -- )")
    set(releaseVersions "") # upstream versions, newest first, each once
    set(entryVersion "")
    set(firstRevision "")
    foreach(line IN LISTS changelogLines)
        if(line MATCHES "^namehere \\(([^)-]+)-([0-9]+)\\)")
            set(entryVersion ${CMAKE_MATCH_1})
            if(firstRevision STREQUAL "")
                set(firstVersion ${CMAKE_MATCH_1})
                set(firstRevision ${CMAKE_MATCH_2})
            endif()
        elseif(line MATCHES "^ -- .*>  (.*)$" AND NOT entryVersion STREQUAL "")
            isoDate("${CMAKE_MATCH_1}" date)
            # A later Debian revision of the same version is listed above the first: the oldest entry's date,
            # read last, is the release's.
            if(NOT entryVersion IN_LIST releaseVersions)
                list(APPEND releaseVersions ${entryVersion})
            endif()
            set(releaseDate_${entryVersion} ${date})
            set(entryVersion "")
        endif()
    endforeach()

    if(firstRevision STREQUAL "" OR NOT firstVersion STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "release_files: ${CHANGELOG} begins with version '${firstVersion}' but CMakeLists.txt "
            "says ${PROJECT_VERSION}: add its entry first (dch -v ${PROJECT_VERSION}-1)")
    endif()

    set(NAMEHERE_RELEASES_XML "")
    foreach(version IN LISTS releaseVersions)
        string(APPEND NAMEHERE_RELEASES_XML
            "    <release version=\"${version}\" date=\"${releaseDate_${version}}\"/>\n")
    endforeach()
    string(STRIP "${NAMEHERE_RELEASES_XML}" NAMEHERE_RELEASES_XML)
    set(NAMEHERE_RELEASE_DATE ${releaseDate_${PROJECT_VERSION}})
    configure_file(${sourceDir}/packaging/namehere.6.in ${outputDir}/namehere.6 @ONLY)
    configure_file(${sourceDir}/packaging/namehere.metainfo.xml.in
        ${outputDir}/io.github.namehere.namehere.metainfo.xml @ONLY)
    set(NAMEHERE_DEBIAN_REVISION ${firstRevision} PARENT_SCOPE)
    set(NAMEHERE_RELEASE_DATE ${NAMEHERE_RELEASE_DATE} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    makeReleaseFiles(${CHANGELOG} ${SOURCE_DIR} ${OUTPUT_DIR})
endif()
