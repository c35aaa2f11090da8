# SPDX-License-Identifier: ISC
# The host's tools that make and read the packages and the source
# release, for the packaging, the release and the tests alike.  Takes
# nothing; sets ZQ_GZIP, ZQ_TAR, ZQ_DPKG_DEB, ZQ_RPMBUILD, ZQ_TOUCH,
# ZQ_DPKG_SHLIBDEPS, ZQ_DPKG_ARCHITECTURE and ZQ_SHA256SUM (which checks
# the release's checksum), each false (NOTFOUND) where missing.
include_guard(GLOBAL)

find_program(ZQ_GZIP gzip)
find_program(ZQ_TAR NAMES gtar tar)
find_program(ZQ_DPKG_DEB dpkg-deb)
find_program(ZQ_RPMBUILD rpmbuild)
find_program(ZQ_TOUCH touch)
find_program(ZQ_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(ZQ_DPKG_ARCHITECTURE dpkg-architecture)
find_program(ZQ_SHA256SUM sha256sum)
