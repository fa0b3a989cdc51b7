/*
 * Returns the holder's reference through Delete; unique_ptr skips this for null.
 */
#include "app/GumLineInfoHolder.h"

#include "app/IGumLineInfo.h"

void GumLineInfoRelease::operator()(IGumLineInfo* lines) const { lines->Delete(); }
