// A broken property is a finding like a crash: abort() makes libFuzzer keep
// the input that broke it.
#ifndef REQUIRE_H
#define REQUIRE_H

#include <stdio.h>
#include <stdlib.h>

#define REQUIRE(condition) ((condition) ? (void)0 : PropertyBroken(#condition, __FILE__, __LINE__))

[[noreturn]] static inline void PropertyBroken(const char *condition, const char *file, int line)
{
	fprintf(stderr, "property broken at %s:%d: %s\n", file, line, condition);
	abort();
}

#endif
