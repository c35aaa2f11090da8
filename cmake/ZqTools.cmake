# SPDX-License-Identifier: ISC
# Every tool of the host's that the build, the packaging, the release,
# the lint checks or the tests run, found here alone; each is ZQ_<NAME>
# (ZQ_DPKG_DEB for dpkg-deb), false (NOTFOUND) where missing,
# and the module that needs one says what goes without it.  The tests
# read them from the build description (tests/CMakeLists.txt), never
# from a -D of their own.  Host tools all: a cross build's root path is
# not searched.  Toolchain files read this too (ZqArchitectures.cmake).
include_guard(GLOBAL)

foreach(zq_tool IN ITEMS git gzip dpkg-deb rpmbuild rpm touch
		dpkg-shlibdeps dpkg-architecture dpkg-buildflags dpkg-query sha256sum
		zip zipinfo lintian rpmlint groff mandoc strace
		clang-format clang-tidy cppcheck shellcheck)
	string(TOUPPER "${zq_tool}" zq_var)
	string(REPLACE "-" "_" zq_var "${zq_var}")
	find_program(ZQ_${zq_var} ${zq_tool} NO_CMAKE_FIND_ROOT_PATH)
endforeach()
# GNU's tar, under the name that systems with another tar give it.
find_program(ZQ_TAR NAMES gtar tar NO_CMAKE_FIND_ROOT_PATH)
