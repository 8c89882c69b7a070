// Symbols the tensor runtime exports.
#pragma once

#define HALVO_API __attribute__((visibility("default")))
