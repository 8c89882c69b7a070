/*
 * Runs one converter callback and rethrows its failures with the node's name and op in front.
 */
#include "import/common/node_loop.h"

#include <exception>

#include "base/exception.h"

namespace VTL {

int32_t ConvertNodeWithPrefix(const std::string& name, const std::string& op,
                              const std::function<int32_t()>& convert) {
  try {
    const int32_t consumed = convert();
    // Thrown inside the try, so the first handler adds the prefix to this message too.
    if (consumed < 1) throw Exception(VTL_ERROR_INTERNAL) << "Converter consumed no nodes";
    return consumed;
  } catch (const Exception& e) {
    throw Exception(e.GetStatus()) << "Error parsing " << name << ":" << op << ": " << e.what();
  } catch (const std::exception& e) {
    throw Exception(VTL_ERROR_INTERNAL)
        << "Error parsing " << name << ":" << op << ": " << e.what();
  }
}

}  // namespace VTL
