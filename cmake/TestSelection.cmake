# Choosing a suite's sources by a GoogleTest filter, so a build that runs only some tests (the
# ThreadSanitizer run) compiles only the sources that define them. A source is kept when one of
# its tests can match a positive pattern of the filter, when it defines no test (helpers), or
# when its tests are typed (their names are not known from the source). Negative patterns are
# left to the test run. .ci/run compares the chosen build's test list with the full build's.

# The pattern (with * and ?) as an anchored regular expression.
function(_riffloom_filter_pattern_regex pattern out_var)
    string(REGEX REPLACE "([][.+^$(){}|\\\\])" "\\\\\\1" regex "${pattern}")
    string(REPLACE "*" ".*" regex "${regex}")
    string(REPLACE "?" "." regex "${regex}")
    set(${out_var} "^${regex}$" PARENT_SCOPE)
endfunction()

# riffloom_select_test_sources(<out_var> <filter> <source>...)
function(riffloom_select_test_sources out_var filter)
    string(REGEX REPLACE "-.*$" "" positive "${filter}")
    if(positive STREQUAL "")
        set(positive "*")
    endif()
    string(REPLACE ":" ";" patterns "${positive}")
    set(regexes "")
    foreach(pattern IN LISTS patterns)
        if(NOT pattern STREQUAL "")
            _riffloom_filter_pattern_regex("${pattern}" regex)
            list(APPEND regexes "${regex}")
        endif()
    endforeach()

    set(blank "[ \t\r\n]*")
    set(word "[A-Za-z0-9_]+")
    set(kept "")
    foreach(source IN LISTS ARGN)
        file(READ "${source}" text)
        # A test added to a source that was left out must bring it back in.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")

        string(REGEX MATCHALL "(^|\n)[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)${blank}\\(${blank}${word}${blank},${blank}${word}"
               tests "${text}")
        if(NOT tests OR text MATCHES "TYPED_TEST")
            list(APPEND kept "${source}")
            continue()
        endif()

        # Parameterised tests are named <instantiation>/<suite>.<test>/<parameter>.
        string(REGEX MATCHALL "INSTANTIATE_TEST_SUITE_P${blank}\\(${blank}${word}${blank},${blank}${word}"
               instantiations "${text}")
        set(names "")
        foreach(test IN LISTS tests)
            string(REGEX REPLACE "^[ \t\r\n]*([A-Z_]+)${blank}\\(${blank}(${word})${blank},${blank}(${word})$"
                   "\\1;\\2;\\3" parts "${test}")
            list(GET parts 0 macro)
            list(GET parts 1 suite)
            list(GET parts 2 name)
            if(NOT macro STREQUAL "TEST_P")
                list(APPEND names "${suite}.${name}")
                continue()
            endif()
            foreach(instantiation IN LISTS instantiations)
                string(REGEX REPLACE "^INSTANTIATE_TEST_SUITE_P${blank}\\(${blank}(${word})${blank},${blank}(${word})$"
                       "\\1;\\2" instance "${instantiation}")
                list(GET instance 1 instance_suite)
                if(instance_suite STREQUAL suite)
                    list(GET instance 0 prefix)
                    list(APPEND names "${prefix}/${suite}.${name}/0")
                endif()
            endforeach()
        endforeach()

        set(matched FALSE)
        foreach(name IN LISTS names)
            foreach(regex IN LISTS regexes)
                if(name MATCHES "${regex}")
                    set(matched TRUE)
                    break()
                endif()
            endforeach()
            if(matched)
                list(APPEND kept "${source}")
                break()
            endif()
        endforeach()
    endforeach()
    set(${out_var} "${kept}" PARENT_SCOPE)
endfunction()
