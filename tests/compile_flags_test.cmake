# SPDX-License-Identifier: ISC
# Reads the programs' compile commands as a build log is read, for what
# programs this small cannot show in their bytes: that flags that
# optimise (given, or the build type's) compile them optimised, and in a
# hardened build stack clash protection (no large frame), fortification
# (no fortifiable call), and control-flow marking where the start files
# drop it from the link.  Each is expected where the toolchain itself
# gives it, as its probes showed; fortification where it fortifies when
# asked, and not unasked, and none where the command does not optimise
# (glibc then leaves it out).  A choice that the flags given make is the
# command's as well, last of its kind, but where PACKAGING.md's table of
# the flags given that the programs undo names it, undone as the row
# says; a row whose flag, given, the command keeps is a fault too.  And
# the other way, apart from how the flags given read: where they deny a
# witness (ZQ_DENIED_WITNESSES), the command lacks its property too.
# Takes the build's DESCRIPTION: its compile commands, the programs'
# sources, the flags given, whether it is hardened, and the toolchain's
# witnesses; and PACKAGING, the file with that table.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ZqFlagWords.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)

# Appends to the list `var` each word of the remaining arguments that
# defines or undefines a macro, a -D or -U given apart joined to its name.
function(zq_macro_words var)
	set(words ${${var}})
	set(alone)
	foreach(arg IN LISTS ARGN)
		if(alone)
			list(APPEND words "${alone}${arg}")
			set(alone)
		elseif(arg MATCHES "^-[DU]$")
			set(alone "${arg}")
		elseif(arg MATCHES "^-[DU]")
			list(APPEND words "${arg}")
		endif()
	endforeach()
	set(${var} "${words}" PARENT_SCOPE)
endfunction()

# Reads the words that follow as the compiler does, setting in the
# caller `prefix`_optimised, _cet (-fcf-protection=full), _clash, the
# fortification level _fortify (0 where none), and _choices: for each
# kind that the words choose, KIND=its last word.  The hardening's kinds
# are named (stack_protector, stack_clash, cf_protection, pie and the
# level _FORTIFY_SOURCE); every other switch is a kind of its own, spelt
# as it turns on (-fNAME, -fno-NAME and -fNAME=... are -fNAME; -m's
# alike), as are the -O levels (-O), the -g levels (-g) and each macro
# (-DNAME, for its -D and -U).  The last word of each kind counts, as for
# the compiler, whether the build or the flags given put it there.
# GCC's driver hands the preprocessor what -Wp and -Xpreprocessor pass
# (Fedora's -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3) after every -D and
# -U; a bare -D defines the macro as 1.
# For zq_read_flags: `word` is the last of `kind`, one of the kinds
# beside the hardening's, listed in `others` in the order first chosen.
macro(zq_chose kind word)
	if(NOT "${kind}" IN_LIST others)
		list(APPEND others "${kind}")
	endif()
	set("last_${kind}" "${word}")
endmacro()

function(zq_read_flags prefix)
	set(optimised OFF)
	set(cet OFF)
	set(plain)
	set(passed)
	set(pass_next OFF)
	set(kinds stack_protector stack_clash cf_protection pie)
	foreach(kind IN LISTS kinds)
		set(last_${kind})
	endforeach()
	set(others)
	foreach(word IN LISTS ARGN)
		if(pass_next)
			list(APPEND passed "${word}")
			set(pass_next OFF)
			continue()
		elseif(word STREQUAL "-Xpreprocessor")
			set(pass_next ON)
			continue()
		elseif(word MATCHES "^-Wp,(.*)$")
			string(REPLACE "," ";" pieces "${CMAKE_MATCH_1}")
			list(APPEND passed ${pieces})
			continue()
		endif()
		list(APPEND plain "${word}")
		if(word MATCHES "^-f(no-)?cf-protection(=(.*))?$")
			set(last_cf_protection "${word}")
			set(cet OFF)
			set(no "${CMAKE_MATCH_1}")
			set(level "${CMAKE_MATCH_3}")
			if(no STREQUAL "" AND level MATCHES "^(full)?$")
				set(cet ON)
			endif()
		elseif(word MATCHES "^-O(.*)$")
			set(optimised ON)
			if(CMAKE_MATCH_1 STREQUAL "0")
				set(optimised OFF)
			endif()
			zq_chose(-O "${word}")
		elseif(word MATCHES "^-f(no-)?stack-protector(-[a-z]+)?$")
			set(last_stack_protector "${word}")
		elseif(word MATCHES "^-f(no-)?stack-clash-protection$")
			set(last_stack_clash "${word}")
		elseif(word MATCHES "^-f(no-)?(pie|PIE|pic|PIC)$")
			# PIC and PIE alike are position-independent code.
			set(last_pie on)
			if(CMAKE_MATCH_1)
				set(last_pie off)
			endif()
		elseif(word MATCHES "^-f(no-)?([a-z]+-prefix-map|sanitize|sanitize-recover)=")
			# These add up: none undoes another.
		elseif(word MATCHES "^-([fm])(no-)?([^=]+)")
			zq_chose("-${CMAKE_MATCH_1}${CMAKE_MATCH_3}" "${word}")
		elseif(word MATCHES "^-g(gdb)?[0-3]?$")
			zq_chose(-g "${word}")
		endif()
	endforeach()
	zq_switch_on(clash stack-clash-protection ${plain})
	set(macros)
	zq_macro_words(macros ${plain})
	zq_macro_words(macros ${passed})
	set(fortify 0)
	set(fortify_named OFF)
	foreach(word IN LISTS macros)
		if(word MATCHES "^-D_FORTIFY_SOURCE(=([0-9]+))?$")
			set(fortify "${CMAKE_MATCH_2}")
			if(fortify STREQUAL "")
				set(fortify 1)
			endif()
			set(fortify_named ON)
		elseif(word STREQUAL "-U_FORTIFY_SOURCE")
			set(fortify 0)
			set(fortify_named ON)
		elseif(word MATCHES "^-[DU]([^=]+)")
			zq_chose("-D${CMAKE_MATCH_1}" "${word}")
		endif()
	endforeach()
	set(choices)
	foreach(kind IN LISTS kinds others)
		if(NOT "${last_${kind}}" STREQUAL "")
			list(APPEND choices "${kind}=${last_${kind}}")
		endif()
	endforeach()
	if(fortify_named)
		list(APPEND choices "_FORTIFY_SOURCE=${fortify}")
	endif()
	foreach(out IN ITEMS optimised cet clash fortify choices)
		set(${prefix}_${out} "${${out}}" PARENT_SCOPE)
	endforeach()
endfunction()

# Sets `kind` and `shown` in the caller to a choice's kind and to how a
# message names it: a named kind with its value, another by its word.
macro(zq_choice choice)
	string(REGEX MATCH "^[^=]+" kind "${choice}")
	string(LENGTH "${kind}=" at)
	string(SUBSTRING "${choice}" ${at} -1 value)
	set(shown "${choice}")
	if(kind MATCHES "^-")
		set(shown "${value}")
	endif()
endmacro()

# PACKAGING.md's table of the flags given that the programs undo: a row
# is the flag given, then the word that undoes it, each in backquotes.
if(NOT EXISTS "${PACKAGING}")
	message(FATAL_ERROR "PACKAGING, the table of the flags that the programs undo, is not a file: \"${PACKAGING}\"")
endif()
file(STRINGS "${PACKAGING}" rows REGEX "^ *[|] `-[^`]+` [|] `-[^`]+` [|]")
set(undone)
foreach(row IN LISTS rows)
	string(REGEX REPLACE "^ *[|] `([^`]+)` [|] `([^`]+)` [|].*$" "\\1|\\2" row "${row}")
	list(APPEND undone "${row}")
endforeach()
if(NOT undone)
	message(FATAL_ERROR "${PACKAGING} has no table of the flags given that the programs undo")
endif()

separate_arguments(given_words UNIX_COMMAND "${zq_flags_given}")
zq_read_flags(given ${given_words})
file(READ "${zq_compile_commands}" json)
string(JSON count LENGTH "${json}")
set(faults)
foreach(source IN ITEMS "${zq_sign_marks_source}" "${zq_greeting_source}")
	set(command)
	math(EXPR last "${count} - 1")
	foreach(i RANGE ${last})
		string(JSON file GET "${json}" ${i} file)
		if(file STREQUAL source)
			string(JSON command GET "${json}" ${i} command)
		endif()
	endforeach()
	if(command STREQUAL "")
		list(APPEND faults "${source}: no compile command")
		continue()
	endif()
	separate_arguments(words UNIX_COMMAND "${command}")
	zq_read_flags(command ${words})
	set(optimised ${command_optimised})
	set(fortify ${command_fortify})

	# What the flags given chose stands but as PACKAGING.md's table says;
	# what they leave, the build gives.
	set(chosen)
	foreach(choice IN LISTS given_choices)
		zq_choice("${choice}")
		set(given_kind "${kind}")
		set(given_value "${value}")
		set(given_shown "${shown}")
		list(APPEND chosen ${kind})
		set(had "(none)")
		set(had_value)
		foreach(mine IN LISTS command_choices)
			string(REGEX MATCH "^[^=]+" mine_kind "${mine}")
			if(mine_kind STREQUAL given_kind)
				zq_choice("${mine}")
				set(had "${shown}")
				set(had_value "${value}")
			endif()
		endforeach()
		set(undoer)
		foreach(row IN LISTS undone)
			string(REGEX MATCH "^[^|]+" flag "${row}")
			if(flag STREQUAL given_value AND given_kind MATCHES "^-")
				string(REGEX REPLACE "^[^|]+[|]" "" undoer "${row}")
			endif()
		endforeach()
		if(undoer AND had_value STREQUAL given_value)
			list(APPEND faults "${source}: PACKAGING.md's table says ${undoer} undoes the flags given's ${given_shown}, which the command keeps")
		elseif(NOT had_value STREQUAL given_value AND NOT (undoer AND had_value STREQUAL undoer))
			list(APPEND faults "${source}: the flags given choose ${given_shown}, the command ${had}, last of its kind, which PACKAGING.md's table does not name")
		endif()
	endforeach()
	if(zq_hardened AND zq_toolchain_stack_clash AND NOT command_clash
			AND NOT stack_clash IN_LIST chosen)
		list(APPEND faults "${source}: no -fstack-clash-protection, last of its kind")
	endif()
	if(zq_hardened AND zq_toolchain_cet_code AND NOT command_cet
			AND NOT cf_protection IN_LIST chosen)
		list(APPEND faults "${source}: no -fcf-protection=full, last of its kind")
	endif()
	if(zq_toolchain_optimises AND NOT optimised)
		list(APPEND faults "${source}: the flags given and the build type optimise, but the command does not")
	endif()
	if(zq_hardened AND optimised AND zq_toolchain_fortify AND NOT zq_toolchain_fortifies
			AND fortify LESS 2 AND NOT _FORTIFY_SOURCE IN_LIST chosen)
		list(APPEND faults "${source}: optimised, but fortified at level ${fortify}, not 2 or more")
	endif()
	if(NOT optimised AND fortify GREATER 0 AND NOT _FORTIFY_SOURCE IN_LIST chosen)
		list(APPEND faults "${source}: fortified at level ${fortify}, but not optimised, where glibc leaves it out")
	endif()
	set(denial "which the flags given deny (ZQ_DENIED_WITNESSES names")
	if(stack_clash IN_LIST zq_denied_witnesses AND command_clash)
		list(APPEND faults "${source}: -fstack-clash-protection, last of its kind, ${denial} stack_clash)")
	endif()
	if(cet_code IN_LIST zq_denied_witnesses AND command_cet)
		list(APPEND faults "${source}: -fcf-protection=full, last of its kind, ${denial} cet_code)")
	endif()
	if(optimises IN_LIST zq_denied_witnesses AND optimised)
		list(APPEND faults "${source}: optimised, ${denial} optimises)")
	endif()
endforeach()
if(faults)
	list(JOIN faults "\n  " faults)
	message(FATAL_ERROR "compile commands:\n  ${faults}")
endif()
