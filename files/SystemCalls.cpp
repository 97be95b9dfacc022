/*
 * Hands out the object that saving's system calls go through, replaceable by nested scopes.
 */
#include "files/SystemCalls.h"

namespace {

SystemCalls& systemOwnCalls()
{
    static SystemCalls calls;
    return calls;
}

SystemCalls* current = nullptr;

} // namespace

SystemCalls& systemCalls()
{
    return current ? *current : systemOwnCalls();
}

SystemCallsScope::SystemCallsScope(SystemCalls& calls)
    : previous_(current)
{
    current = &calls;
}

SystemCallsScope::~SystemCallsScope()
{
    // Scopes must end in reverse order, or current may point to a destroyed object.
    current = previous_;
}
