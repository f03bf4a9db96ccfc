// Objects of the main program that live from start-up to the end of the
// process and that its windows share.
#pragma once

class CProductNameManager;

namespace lt::shell {

// The product-name table of the receiving cards, loaded at start-up.
CProductNameManager& ProductNames();

}  // namespace lt::shell
