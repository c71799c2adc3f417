// Alignment passes of steps 5, 6 and 11: they hand their input back until the aligners land.
#include "format/VerilogFormatter.h"

namespace orvane {

bool VerilogFormatter::is_name_list_header(std::string_view) { return false; }
std::string VerilogFormatter::align_ansi_ports(std::string_view text) { return std::string(text); }
std::string VerilogFormatter::align_port_decls(std::string_view text) { return std::string(text); }
std::string VerilogFormatter::align_signal_decls(std::string_view text) { return std::string(text); }
std::string VerilogFormatter::align_parameters(std::string_view text) { return std::string(text); }
std::string VerilogFormatter::align_instances(std::string_view text) { return std::string(text); }

}  // namespace orvane
