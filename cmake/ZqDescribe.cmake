# SPDX-License-Identifier: ISC
# A description of a build: every fact that the test suite reads of it,
# each a name, a kind (text, bool, int, or words, a list) and a value,
# stated once by the module that knows it.  From one description are made
# both the file that a suite built elsewhere reads (ZQ_TESTED_BUILD) and
# the suite's build.h and its values.  `which` names a description:
# build, this build's own, or tested, the suite's view of the build that
# it tests.  Takes nothing; sets the functions below.
include_guard(GLOBAL)

# Adds `name` to the description `which`, as `kind`, with `value`.
function(zq_description_entry which name kind value)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION_${which})
	if(name IN_LIST names)
		message(FATAL_ERROR "The ${which} description names ${name} twice")
	endif()
	if(kind STREQUAL "bool")
		if(value)
			set(value ON)
		else()
			set(value OFF)
		endif()
	elseif(kind STREQUAL "int")
		if(NOT value MATCHES "^-?[0-9]+$")
			message(FATAL_ERROR "The ${which} description's ${name} is "
				"no whole number: \"${value}\"")
		endif()
	elseif(NOT kind MATCHES "^(text|words)$")
		message(FATAL_ERROR "The ${which} description's ${name} is of no kind known: ${kind}")
	endif()
	set_property(GLOBAL APPEND PROPERTY ZQ_DESCRIPTION_${which} ${name})
	set_property(GLOBAL PROPERTY ZQ_DESCRIPTION_${which}_${name} ${kind} "${value}")
endfunction()

# Adds `name` to the description `which` with the value of the variable
# `var`: one read before it was set fails configuration here, so an empty
# value is set as "", not by set(var) alone, which unsets it.
function(zq_add_description which name kind var)
	if(NOT DEFINED ${var})
		message(FATAL_ERROR "The ${which} description's ${name} is taken "
			"from ${var} before it was set")
	endif()
	zq_description_entry(${which} ${name} ${kind} "${${var}}")
endfunction()

# Describes `name` of this build, as zq_add_description() does.
function(zq_describe name kind var)
	zq_add_description(build ${name} ${kind} ${var})
endfunction()

# Sets `var` to the value of `name` in the description `which`: one that
# is read before it was described fails configuration.
function(zq_description_value var which name)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION_${which})
	if(NOT name IN_LIST names)
		message(FATAL_ERROR "The ${which} description's ${name} is read "
			"before it was described")
	endif()
	get_property(entry GLOBAL PROPERTY ZQ_DESCRIPTION_${which}_${name})
	list(REMOVE_AT entry 0)
	set(${var} "${entry}" PARENT_SCOPE)
endfunction()

# Sets `var` to the value of this build's `name`.
function(zq_described var name)
	zq_description_value(value build ${name})
	set(${var} "${value}" PARENT_SCOPE)
endfunction()

# Fails configuration where the variable `var` is read while it is not
# set, as variable_watch() calls it.
function(zq_fail_unset_read var access)
	if(access STREQUAL "UNKNOWN_READ_ACCESS")
		message(FATAL_ERROR "${var} is read before it was set from the "
			"build description")
	endif()
endfunction()

# From now on, a variable zq_<name>, for each name of the description
# `which`, that is read while it is not set fails configuration: a value
# of the description cannot be read before it is taken from it.
function(zq_watch_description which)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION_${which})
	foreach(name IN LISTS names)
		variable_watch(zq_${name} zq_fail_unset_read)
	endforeach()
endfunction()

# Sets, for each name of the description `which`, the variable zq_<name>
# of the caller to its value.
function(zq_description_variables which)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION_${which})
	foreach(name IN LISTS names)
		get_property(entry GLOBAL PROPERTY ZQ_DESCRIPTION_${which}_${name})
		list(REMOVE_AT entry 0)
		set(zq_${name} "${entry}" PARENT_SCOPE)
	endforeach()
endfunction()

# Adds every entry of the description `from` to `to`.
function(zq_copy_description from to)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION_${from})
	foreach(name IN LISTS names)
		get_property(entry GLOBAL PROPERTY ZQ_DESCRIPTION_${from}_${name})
		list(POP_FRONT entry kind)
		zq_description_entry(${to} ${name} ${kind} "${entry}")
	endforeach()
endfunction()

# Writes the description `which` to `file` as CMake code that, included,
# adds it to the tested description; generator expressions are evaluated.
function(zq_write_description which file)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION_${which})
	set(code "# Generated: the build description, for a suite built elsewhere.\n")
	foreach(name IN LISTS names)
		get_property(entry GLOBAL PROPERTY ZQ_DESCRIPTION_${which}_${name})
		list(POP_FRONT entry kind)
		string(APPEND code "zq_description_entry(tested ${name} ${kind} [==[${entry}]==])\n")
	endforeach()
	file(GENERATE OUTPUT "${file}" CONTENT "${code}")
endfunction()

# Writes the description `which` as the suite reads it: `header`, a C++
# header that declares each entry a constant of namespace build, words
# as an array ending in nullptr, and `values`, one NAME=VALUE line an
# entry (words as a CMake list), which the suite reads as it starts, from
# the file that ZQ_BUILD_DESCRIPTION names (tests/description.cpp).  The
# header names no value, so that one runner serves every build.
function(zq_write_description_for_suite which header values)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION_${which})
	set(code "\
// Generated from the build description (cmake/ZqDescribe.cmake): what the
// suite knows of the build whose programs it tests, read as it starts.
#ifndef ZQ_TESTS_BUILD_H
#define ZQ_TESTS_BUILD_H

namespace build
{
char const *text(char const *name);
bool flag(char const *name);
int number(char const *name);
char const *const *words(char const *name);

")
	set(lines)
	foreach(name IN LISTS names)
		get_property(entry GLOBAL PROPERTY ZQ_DESCRIPTION_${which}_${name})
		list(POP_FRONT entry kind)
		set(value "${entry}")
		if(kind STREQUAL "bool")
			set(type "bool const")
			set(reader flag)
			set(value 0)
			if(entry)
				set(value 1)
			endif()
		elseif(kind STREQUAL "int")
			set(type "int const")
			set(reader number)
		elseif(kind STREQUAL "words")
			set(type "char const *const *const")
			set(reader words)
		else()
			set(type "char const *const")
			set(reader text)
		endif()
		string(APPEND code "inline ${type} ${name} = ${reader}(\"${name}\");\n")
		string(APPEND lines "${name}=${value}\n")
	endforeach()
	string(APPEND code "} // namespace build\n\n#endif\n")
	file(GENERATE OUTPUT "${header}" CONTENT "${code}")
	file(GENERATE OUTPUT "${values}" CONTENT "${lines}")
endfunction()
