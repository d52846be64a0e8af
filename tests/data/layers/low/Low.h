#pragma once

#include <QtCore/QString>
#include "low/Low.h"
