# Links with lld when it is installed: the large debug test programs link in about half
# the time of the default linker, which is most of a rebuild after a one-file change.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TAVIK_HAVE_LLD)
if(TAVIK_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
