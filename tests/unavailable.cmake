# SPDX-License-Identifier: ISC
# Stands in for a test suite that could not be built, and fails saying
# why.  Takes WHY.
cmake_minimum_required(VERSION 3.20)
message(FATAL_ERROR "${WHY}")
