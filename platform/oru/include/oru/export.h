// Symbols the scheduler runtime exports.
#pragma once

#define ORU_API __attribute__((visibility("default")))
