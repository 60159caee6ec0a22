// The year detail screen, reached from the year results screen: the
// figures of one projected year for each population group.
#pragma once

namespace screens {

// Shows ResultYear by group; PgUp and PgDn change ResultYear. Leaves its
// own screen drawn: the caller draws its screen again afterwards.
void YearDetailScreen();

}  // namespace screens
