# SPDX-License-Identifier: ISC
# The build's description: every fact that the tests read of the build,
# each a name, a kind (text, bool 0 or 1, int, or words, a list) and a
# value, stated once by the module that knows it.  It is written to one
# file, which the runner and the script tests read, and from its names
# build.h (tests/description.cmake, tests/suite/description.cpp).  Takes
# nothing; sets the functions below.
include_guard(GLOBAL)

# Describes `name`, as `kind`, with the value of the variable `var`: one
# read before it was set fails configuration here, so an empty value is
# set as "", not by set(var) alone, which unsets it.
function(zq_describe name kind var)
	if(NOT DEFINED ${var})
		message(FATAL_ERROR "The description's ${name} is taken from ${var} before it was set")
	endif()
	set(value "${${var}}")
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION)
	if(name IN_LIST names)
		message(FATAL_ERROR "The description names ${name} twice")
	endif()
	if(kind STREQUAL "bool")
		if(value)
			set(value 1)
		else()
			set(value 0)
		endif()
	elseif(kind STREQUAL "int")
		if(NOT value MATCHES "^-?[0-9]+$")
			message(FATAL_ERROR "The description's ${name} is no whole number: \"${value}\"")
		endif()
	elseif(NOT kind MATCHES "^(text|words)$")
		message(FATAL_ERROR "The description's ${name} is of no kind known: ${kind}")
	endif()
	set_property(GLOBAL APPEND PROPERTY ZQ_DESCRIPTION ${name})
	set_property(GLOBAL PROPERTY ZQ_DESCRIPTION_${name} ${kind} "${value}")
endfunction()

# Sets `var` to the value of `name`: one that is read before it was
# described fails configuration.
function(zq_described var name)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION)
	if(NOT name IN_LIST names)
		message(FATAL_ERROR "The description's ${name} is read before it was described")
	endif()
	get_property(entry GLOBAL PROPERTY ZQ_DESCRIPTION_${name})
	list(REMOVE_AT entry 0)
	set(${var} "${entry}" PARENT_SCOPE)
endfunction()

# Fails configuration where the variable `var` is read while it is not
# set, as variable_watch() calls it.
function(zq_fail_unset_read var access)
	if(access STREQUAL "UNKNOWN_READ_ACCESS")
		message(FATAL_ERROR "${var} is read before it was set from the "
			"build description")
	endif()
endfunction()

# Sets, for each name described, the variable zq_<name> of the caller to
# its value; from then on, one read while it is unset fails
# configuration.
macro(zq_description_variables)
	get_property(zq_names GLOBAL PROPERTY ZQ_DESCRIPTION)
	foreach(zq_name IN LISTS zq_names)
		zq_described(zq_${zq_name} ${zq_name})
		variable_watch(zq_${zq_name} zq_fail_unset_read)
	endforeach()
endmacro()

# Writes the description: `values`, one NAME=VALUE line an entry (words
# as a CMake list, generator expressions evaluated), and `header`, a C++
# header that declares each entry a constant of namespace build, words as
# an array ending in nullptr, read from the file that
# ZQ_BUILD_DESCRIPTION names as the runner starts.  The header names no
# value, so that one runner serves every build.
function(zq_write_description header values)
	get_property(names GLOBAL PROPERTY ZQ_DESCRIPTION)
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
		get_property(entry GLOBAL PROPERTY ZQ_DESCRIPTION_${name})
		list(POP_FRONT entry kind)
		set(value "${entry}")
		if(kind STREQUAL "bool")
			set(type "bool const")
			set(reader flag)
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
