/*
 * Rewrites the text of a function signature from Clang's spelling to gcc's, so that both compilers
 * yield the same string, and caches each answer. A fixed series of passes edits one string in
 * place, handling lambdas, template arguments, spacing, integer names and conversion operators in
 * turn. Several passes share the helpers that match brackets and find where the qualified name
 * begins.
 */
#include "signature.h"
#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Velnor::Util
{
	namespace
	{
		bool IsIdent (char c)
		{
			// The cast is needed because isalnum () is undefined for negative char values.
			return std::isalnum (static_cast<unsigned char> (c)) || c == '_';
		}

		void ReplaceAll (std::string& s, const std::string& from, const std::string& to)
		{
			// The search resumes behind the inserted text, so a replacement that contains the
			// searched text cannot loop forever.
			for (auto pos = s.find (from); pos != std::string::npos; pos = s.find (from, pos + to.size ()))
				s.replace (pos, from.size (), to);
		}

		// The position of the bracket that closes the one at open.
		size_t Closing (const std::string& s, size_t open, char openCh, char closeCh)
		{
			// The character at open must be the opening bracket itself, which raises the depth to
			// 1. Without a match the result is npos.
			int depth = 0;
			for (auto i = open; i < s.size (); ++i)
				if (s [i] == openCh)
					++depth;
				else if (s [i] == closeCh && !--depth)
					return i;
			return std::string::npos;
		}

		// Splits at the commas outside any brackets.
		std::vector<std::string> SplitTopLevel (const std::string& s, char sep)
		{
			// "A<int, char>, B" gives "A<int, char>" and "B". Blanks behind a separator are
			// dropped, and an empty text gives one empty part.
			std::vector<std::string> result;
			int depth = 0;
			size_t start = 0;
			for (size_t i = 0; i < s.size (); ++i)
			{
				const auto c = s [i];
				if (c == '<' || c == '(' || c == '[')
					++depth;
				else if (c == '>' || c == ')' || c == ']')
					--depth;
				else if (c == sep && !depth)
				{
					result.push_back (s.substr (start, i - start));
					start = i + 1;
					while (start < s.size () && s [start] == ' ')
						++start;
				}
			}
			result.push_back (s.substr (start));
			return result;
		}

		// The start of the qualified name that holds pos: the last blank
		// outside brackets before it.
		size_t NameStart (const std::string& s, size_t pos)
		{
			// The scan runs leftwards, so closing brackets raise the depth and opening ones lower
			// it. In "std::map<int, char> Foo::Bar(" the blank inside the angle brackets is passed
			// over and "Foo" is found. With no such blank the name starts at 0.
			int depth = 0;
			for (size_t i = pos; i-- > 0; )
			{
				const auto c = s [i];
				if (c == '>' || c == ')')
					++depth;
				else if (c == '<' || c == '(')
					--depth;
				else if (c == ' ' && !depth)
					return i + 1;
			}
			return 0;
		}

		// Drops the return type before the name that holds pos, keeping the
		// specifiers that gcc writes too.
		void DropReturnType (std::string& s, size_t pos)
		{
			const auto start = NameStart (s, pos);
			if (!start)
				return;

			// "virtual int A::f()" becomes "virtual A::f()".
			std::string kept;
			for (const auto& word : { "virtual ", "static ", "explicit " })
				if (s.compare (0, std::char_traits<char>::length (word), word) == 0)
					kept = word;
			s.replace (0, start, kept);
		}

		void Lambdas (std::string& s)
		{
			const std::string marker = "(anonymous class)::operator()(";
			bool found = false;
			// Each round replaces the marker it found, so searching from the beginning again
			// reaches the next lambda.
			for (auto pos = s.find (marker); pos != std::string::npos; pos = s.find (marker))
			{
				const auto open = pos + marker.size () - 1;
				const auto close = Closing (s, open, '(', ')');
				if (close == std::string::npos)
					return;
				auto end = close + 1;
				// Clang marks a plain lambda's call operator const; gcc marks a mutable one.
				const bool isConst = s.compare (end, 6, " const") == 0;
				// "auto f()::(anonymous class)::operator()(int) const" ends as
				// "f()::<lambda(int)>"; without the const it ends in " mutable".
				if (isConst)
					end += 6;
				const auto params = s.substr (open + 1, close - open - 1);
				// Enclosing lambdas come without their qualifiers.
				const bool last = s.compare (end, 2, "::") != 0;
				s.replace (pos, end - pos, "<lambda(" + params + ")>" + (isConst || !last ? "" : " mutable"));
				found = true;
			}
			// The first lambda in the text is the outermost one, so the blank found before it is
			// the one behind the return type.
			if (found)
				DropReturnType (s, s.find ("<lambda("));
		}

		// "[T = int, U = char]" becomes "[with T = int; U = char]", and the
		// class template arguments in the name become their parameter names.
		void TemplateArgs (std::string& s)
		{
			if (s.empty () || s.back () != ']')
				return;
			const auto open = s.rfind (" [");
			// The text is already in gcc's form, or has no argument list.
			if (open == std::string::npos || s.compare (open + 2, 5, "with ") == 0)
				return;

			const auto inner = s.substr (open + 2, s.size () - open - 3);
			std::vector<std::pair<std::string, std::string>> args;
			for (const auto& part : SplitTopLevel (inner, ','))
			{
				const auto eq = part.find (" = ");
				// A part that is not "name = value" means the brackets hold something else;
				// nothing has been changed yet, so the signature stays as it was.
				if (eq == std::string::npos)
					return;
				args.emplace_back (part.substr (0, eq), part.substr (eq + 3));
			}

			std::string with;
			for (const auto& [name, value] : args)
				with += (with.empty () ? "" : "; ") + name + " = " + value;

			// The class template's arguments in the name: the parameter list
			// starts at the first parenthesis outside angle brackets.
			const auto head = s.substr (0, open);
			size_t paren = head.size ();
			int depth = 0;
			for (size_t i = 0; i < head.size (); ++i)
				if (head [i] == '<')
					++depth;
				else if (head [i] == '>')
					--depth;
				else if (head [i] == '(' && !depth)
				{
					paren = i;
					break;
				}

			// "void A<int>::f(int) [T = int]" becomes "void A<T>::f(int) [with T = int]": only the
			// part from here to the parenthesis is rewritten, not the parameters.
			const auto nameStart = NameStart (head, paren);
			std::string name;
			for (size_t i = nameStart; i < paren; ++i)
			{
				const auto close = head [i] == '<' ? Closing (head, i, '<', '>') : std::string::npos;
				if (close == std::string::npos || close >= paren)
				{
					name += head [i];
					continue;
				}

				std::string names;
				for (const auto& value : SplitTopLevel (head.substr (i + 1, close - i - 1), ','))
				{
					const auto it = std::find_if (args.begin (), args.end (),
							[&value] (const auto& arg) { return arg.second == value; });
					// One argument that matches no parameter's value keeps the whole list as
					// written.
					if (it == args.end ())
					{
						names.clear ();
						break;
					}
					names += (names.empty () ? "" : ", ") + it->first;
				}
				name += '<' + (names.empty () ? head.substr (i + 1, close - i - 1) : names) + '>';
				i = close;
			}
			s = head.substr (0, nameStart) + name + head.substr (paren) + " [with " + with + "]";
		}

		// No blank before * and &, one after them before a name: "const char* const*".
		void PointerSpacing (std::string& s)
		{
			std::string out;
			out.reserve (s.size ());
			for (size_t i = 0; i < s.size (); ++i)
			{
				const auto c = s [i];
				// A blank behind a comma separates arguments and is kept, even before "*" or "&".
				if (c == ' ' && i + 1 < s.size () && (s [i + 1] == '*' || s [i + 1] == '&') &&
						!out.empty () && out.back () != '(' && out.back () != ',')
					continue;
				out += c;
				if ((c == '*' || c == '&') && i + 1 < s.size () && IsIdent (s [i + 1]))
					out += ' ';
			}
			s = out;
		}

		// gcc closes nested template arguments with "> >" and never writes
		// the global scope's "::" before a name.
		void Brackets (std::string& s)
		{
			std::string out;
			out.reserve (s.size () + 8);
			for (size_t i = 0; i < s.size (); ++i)
			{
				const auto c = s [i];
				// Asked after the current character has been added: at the first ">" of
				// "operator>>" the output ends in "operator>", so no blank is put between the two.
				const auto inOperator = [&out]
				{
					for (const auto& name : { "operator", "operator>" })
						if (out.size () >= std::char_traits<char>::length (name) &&
								!out.compare (out.size () - std::char_traits<char>::length (name), std::string::npos, name))
							return true;
					return false;
				};
				// A "::" is global only at the start or behind one of these characters: "(::Foo)"
				// becomes "(Foo)", while "A::B" is kept.
				if (c == ':' && i + 1 < s.size () && s [i + 1] == ':' &&
						(out.empty () || std::string { " (<,*&" }.find (out.back ()) != std::string::npos))
				{
					++i;
					continue;
				}
				out += c;
				if (c == '>' && i + 1 < s.size () && s [i + 1] == '>' && !inOperator ())
					out += ' ';
			}
			s = out;
		}

		// gcc's spelling of the integer types: "long unsigned int" for "unsigned long".
		void IntegerTypes (std::string& s)
		{
			std::string out;
			size_t i = 0;
			while (i < s.size ())
			{
				// Only the start of a word can begin a type; anything else is copied as it is.
				if (!IsIdent (s [i]) || (i && IsIdent (s [i - 1])))
				{
					out += s [i++];
					continue;
				}

				// A run of type words separated by single blanks.
				size_t end = i;
				int longs = 0;
				bool isUnsigned = false, isShort = false, other = false, any = false;
				size_t runEnd = i;
				while (true)
				{
					auto wordEnd = end;
					while (wordEnd < s.size () && IsIdent (s [wordEnd]))
						++wordEnd;
					// The words are counted, not matched in order, so "unsigned long" and "long
					// unsigned int" give the same result.
					const auto word = s.substr (end, wordEnd - end);
					if (word == "unsigned")
						isUnsigned = any = true;
					else if (word == "long")
						++longs, any = true;
					else if (word == "short")
						isShort = any = true;
					else if (word == "signed" || word == "int")
						;
					else if (word == "char" || word == "double")
						other = true;
					else
						break;
					// Moves only past a type word, so in "long Foo" the run ends behind "long" and
					// the blank before "Foo" is copied later.
					runEnd = wordEnd;
					if (wordEnd < s.size () && s [wordEnd] == ' ' && wordEnd + 1 < s.size () && IsIdent (s [wordEnd + 1]))
						end = wordEnd + 1;
					else
						break;
				}

				if (runEnd == i)
				{
					while (i < s.size () && IsIdent (s [i]))
						out += s [i++];
					continue;
				}

				// "int" alone needs no change, and "unsigned char" or "long double" are kept
				// whole.
				if (!any || other)
					out += s.substr (i, runEnd - i);
				else
				{
					std::string type = isShort ? "short " : longs == 2 ? "long long " : longs ? "long " : "";
					out += type + (isUnsigned ? "unsigned int" : "int");
				}
				i = runEnd;
			}
			s = out;
		}

		void ConversionOperators (std::string& s)
		{
			const auto pos = s.find ("::operator ");
			if (pos == std::string::npos)
				return;
			// 11 is the length of "::operator ". The new and delete operators are no conversions
			// and keep their return type, while "bool A::operator bool()" becomes "A::operator
			// bool()".
			const auto word = pos + 11;
			if (s.compare (word, 4, "new ") == 0 || s.compare (word, 7, "delete ") == 0 ||
					s.compare (word, 3, "new") == 0 || s.compare (word, 6, "delete") == 0)
				return;
			DropReturnType (s, pos);
		}
	}

	std::string NormalizeSignature (const std::string& signature)
	{
		auto s = signature;
		// This must come first: TemplateArgs takes the first "(" outside angle brackets as the
		// start of the parameters, and this text holds one.
		ReplaceAll (s, "(anonymous namespace)", "{anonymous}");
		Lambdas (s);
		TemplateArgs (s);
		PointerSpacing (s);
		Brackets (s);
		IntegerTypes (s);
		ConversionOperators (s);
		return s;
	}

	const char* Signature (const char *signature)
	{
		if (!signature)
			return "";

		static std::mutex guard;
		static std::unordered_map<std::string, std::string> cache;

		// The lock covers both the lookup and the insertion, so threads cannot change the map at
		// the same time.
		const std::lock_guard<std::mutex> lock { guard };
		auto it = cache.find (signature);
		if (it == cache.end ())
			it = cache.emplace (signature, NormalizeSignature (signature)).first;
		// Entries are not erased, and a rehash does not move the elements of an unordered_map, so
		// the pointer stays valid after the lock is released.
		return it->second.c_str ();
	}
}
