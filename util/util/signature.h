#pragma once

#include <string>
#include <QtGlobal>
#include "utilconfig.h"

namespace Velnor::Util
{
	/** Gives a function signature as gcc writes it, whichever compiler wrote it.
	 *
	 * Clang's forms become gcc's: "T&" for "T &", "T*" for "T *",
	 * "{anonymous}" for "(anonymous namespace)", "<lambda(int)>" for a
	 * lambda's call operator, "[with T = int; U = char]" for "[T = int, U = char]",
	 * a class template's parameters by name, "> >" for nested template
	 * arguments, no "::" for the global scope, "long unsigned int" for "unsigned long",
	 * and no return type for conversion operators and lambdas. gcc's own text
	 * comes back unchanged.
	 *
	 * Clang does not write the qualifiers of a function that encloses a
	 * lambda ("f() const::<lambda()>" under gcc): log from such a lambda
	 * with the enclosing function's own signature.
	 */
	UTIL_API std::string NormalizeSignature (const std::string& signature);

	/** The normalized form of the signature, kept for the life of the program.
	 */
	UTIL_API const char* Signature (const char *signature);
}

/** Q_FUNC_INFO in the one form whichever compiler built the code.
 */
#define VELNOR_FUNC_INFO (::Velnor::Util::Signature (Q_FUNC_INFO))
