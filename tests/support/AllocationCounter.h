#pragma once

/** Counts the operator new calls made by the current thread while a scope is open (the test program
    replaces the global operator new). */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long count() const;
};
