# SPDX-License-Identifier: ISC
# How compile_flags_test.cmake reads a command, held to what GCC makes of
# it, on the spellings that distributions' flags use: each case is one
# command, the flags given first, which must pass or fail naming the
# fault, under a table of the flags given that the programs undo of this
# test's own, in PACKAGING.md's form.  Takes SCRIPT (that test) and
# SCRATCH, a folder of this test's own.
cmake_minimum_required(VERSION 3.20)

set(hardening "-fstack-clash-protection -fcf-protection")
# Fedora's flags, with its -fexceptions, which the programs undo.
set(fedora "-O2 -flto=auto -ffat-lto-objects -fexceptions -g -fasynchronous-unwind-tables -march=x86-64 -mno-omit-leaf-frame-pointer -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS ${hardening}")
set(cases
	# name | flags | the fault named, or nothing where it passes
	"fedora|-O2 -flto=auto -ffat-lto-objects -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS ${hardening}|"
	"opensuse|-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 ${hardening}|"
	"define_apart|-O2 -D _FORTIFY_SOURCE=2 ${hardening}|"
	# The preprocessor takes what -Wp and -Xpreprocessor pass after -D.
	"wp_undoes_later_define|-O2 -Wp,-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 ${hardening}|fortified at level 0,"
	"xpreprocessor_lowers|-O2 -Xpreprocessor -D_FORTIFY_SOURCE=1 -D_FORTIFY_SOURCE=3 ${hardening}|fortified at level 1,"
	"undefined_apart|-O2 -D_FORTIFY_SOURCE=2 -U _FORTIFY_SOURCE ${hardening}|fortified at level 0,"
	# A bare -D defines the macro as 1, which glibc's features.h takes
	# as level 1.
	"bare_fortify|-O2 -D_FORTIFY_SOURCE ${hardening}|fortified at level 1,"
	"clash_undone|-O2 -D_FORTIFY_SOURCE=2 ${hardening} -fno-stack-clash-protection|no -fstack-clash-protection"
	"cet_branch_only|-O2 -D_FORTIFY_SOURCE=2 ${hardening} -fcf-protection=branch|no -fcf-protection=full"
	# The last -O counts.
	"not_optimised|-O2 -D_FORTIFY_SOURCE=2 ${hardening} -O0|optimise, but the command does not"
	"optimised_last|-O0 -D_FORTIFY_SOURCE=2 ${hardening} -O2|"
	"o_alone_optimises|-O0 -D_FORTIFY_SOURCE=2 ${hardening} -O|"
	"unoptimised_fortified|-O2 -O0 -D_FORTIFY_SOURCE=3 ${hardening}|fortified at level 3, but not optimised"
)
# The flags given, first in a command, whose choices the rest must keep:
# name | flags given | the rest | the fault named, or nothing.
set(given_cases
	"negatives_kept|-O2 -fno-stack-protector -fno-stack-clash-protection -fcf-protection=none -fno-PIE -U_FORTIFY_SOURCE||"
	"clash_overridden|-O2 -D_FORTIFY_SOURCE=2 -fno-stack-clash-protection|${hardening}|choose stack_clash=-fno-stack-clash-protection, the command stack_clash=-fstack-clash-protection"
	"protector_lowered|-O2 -D_FORTIFY_SOURCE=2 ${hardening} -fstack-protector-all|-fstack-protector-strong|choose stack_protector=-fstack-protector-all, the command stack_protector=-fstack-protector-strong"
	"cet_overridden|-O2 -D_FORTIFY_SOURCE=2 -fcf-protection=none|${hardening}|choose cf_protection=-fcf-protection=none"
	"pie_forced|-O2 -D_FORTIFY_SOURCE=2 ${hardening} -fno-PIE|-fPIE|choose pie=off, the command pie=on"
	"undefine_overridden|-O2 ${hardening} -D_FORTIFY_SOURCE=2 -U_FORTIFY_SOURCE|-D_FORTIFY_SOURCE=3|choose _FORTIFY_SOURCE=0, the command _FORTIFY_SOURCE=3"
	"bare_fortify_kept|-O2 ${hardening} -D_FORTIFY_SOURCE||"
	"bare_fortify_raised|-O2 ${hardening} -D_FORTIFY_SOURCE|-D_FORTIFY_SOURCE=3|choose _FORTIFY_SOURCE=1, the command _FORTIFY_SOURCE=3"
	# Any other switch, level or macro given stands, but as the table says
	# (its one row: -fexceptions, undone by -fno-exceptions).
	"table_row_undone|${fedora}|-fno-exceptions|"
	"table_row_kept|${fedora}||PACKAGING.md's table says -fno-exceptions undoes the flags given's -fexceptions, which the command keeps"
	"table_row_other_undoer|${fedora}|-fno-exceptions -fexceptions|PACKAGING.md's table says -fno-exceptions undoes the flags given's -fexceptions"
	"switch_undone|${fedora}|-fno-exceptions -fno-asynchronous-unwind-tables|choose -fasynchronous-unwind-tables, the command -fno-asynchronous-unwind-tables, last of its kind, which PACKAGING.md's table does not name"
	"switch_value_changed|${fedora}|-fno-exceptions -flto=4|choose -flto=auto, the command -flto=4"
	"m_switch_undone|${fedora}|-fno-exceptions -momit-leaf-frame-pointer|choose -mno-omit-leaf-frame-pointer, the command -momit-leaf-frame-pointer"
	"m_value_changed|${fedora}|-fno-exceptions -march=native|choose -march=x86-64, the command -march=native"
	"level_lowered|-O3 ${hardening} -D_FORTIFY_SOURCE=2|-O2|choose -O3, the command -O2"
	"debug_undone|-O2 -g ${hardening} -D_FORTIFY_SOURCE=2|-g0|choose -g, the command -g0"
	"macro_undefined|-O2 -DNDEBUG ${hardening} -D_FORTIFY_SOURCE=2|-U NDEBUG|choose -DNDEBUG, the command -UNDEBUG"
	# What -Wp passes comes after a later -D or -U: the given one stands.
	"passed_macro_kept|${fedora}|-fno-exceptions -U_GLIBCXX_ASSERTIONS -D_FORTIFY_SOURCE=2|"
	"passed_macro_undone|${fedora}|-fno-exceptions -Wp,-U_GLIBCXX_ASSERTIONS|choose -D_GLIBCXX_ASSERTIONS, the command -U_GLIBCXX_ASSERTIONS"
	# Prefix maps and sanitizers add up: none undoes another.
	"maps_add_up|-O2 -ffile-prefix-map=/a=. ${hardening} -D_FORTIFY_SOURCE=2|-ffile-prefix-map=/a/b=b -fdebug-prefix-map=/c=d|"
	"sanitizers_add_up|-O2 -fsanitize=address ${hardening} -D_FORTIFY_SOURCE=2|-fsanitize=undefined -fno-sanitize-recover=all|"
)
foreach(case IN LISTS cases)
	string(REGEX REPLACE "^([^|]*)[|](.*)$" "\\1||\\2" case "${case}")
	list(APPEND given_cases "${case}")
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(source "${SCRATCH}/zq.cpp")
set(table "${SCRATCH}/PACKAGING.md")
file(WRITE "${table}" "Undone on purpose:\n\n  | the flags given | undone by | why |\n"
	"  |---|---|---|\n  | `-fexceptions` | `-fno-exceptions` | none are thrown |\n")
set(failures)
foreach(case IN LISTS given_cases)
	string(REPLACE "|" ";" case "${case}")
	list(GET case 0 name)
	list(GET case 1 given)
	list(GET case 2 rest)
	list(GET case 3 fault)
	set(flags "${given} ${rest}")
	set(commands "${SCRATCH}/${name}.json")
	file(WRITE "${commands}" "[{\"directory\": \"${SCRATCH}\", \"file\": \"${source}\", "
		"\"command\": \"c++ ${flags} -o zq.o -c ${source}\"}]\n")
	# A build that is hardened, of a toolchain that gives each property
	# and fortifies only when asked; both programs from the one source.
	set(description "${SCRATCH}/${name}.description")
	file(WRITE "${description}" "compile_commands=${commands}\n"
		"sign_marks_source=${source}\ngreeting_source=${source}\nhardened=1\n"
		"flags_given=${given}\n"
		"toolchain_optimises=1\ntoolchain_stack_clash=1\ntoolchain_cet_code=1\n"
		"toolchain_fortify=1\ntoolchain_fortifies=0\n")
	execute_process(COMMAND "${CMAKE_COMMAND}" "-DDESCRIPTION=${description}"
		"-DPACKAGING=${table}" -P "${SCRIPT}"
		RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
	string(STRIP "${said}" said)
	if(fault STREQUAL "" AND failed)
		list(APPEND failures "${name}: failed, where it passes: ${said}")
	elseif(NOT fault STREQUAL "" AND NOT failed)
		list(APPEND failures "${name}: passed, where it fails naming \"${fault}\"")
	elseif(NOT fault STREQUAL "")
		string(FIND "${said}" "${fault}" at)
		if(at EQUAL -1)
			list(APPEND failures "${name}: failed without naming \"${fault}\": ${said}")
		endif()
	endif()
endforeach()
if(failures)
	list(JOIN failures "\n  " failures)
	message(FATAL_ERROR "compile_flags_test.cmake read commands wrongly:\n  ${failures}")
endif()
