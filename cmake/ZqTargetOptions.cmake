include_guard(GLOBAL)

# Options shared by every target of the project: the language level and
# the warnings.  Program targets also get the run-time footprint options.
function(zq_target_options target)
	target_compile_features(${target} PRIVATE cxx_std_17)
	set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
	if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
		target_compile_options(${target} PRIVATE
			-Wall -Wextra -Wpedantic)
	endif()
endfunction()
