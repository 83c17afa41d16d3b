#pragma once

#include <optional>
#include <string>
#include <variant>
#include <QByteArray>

namespace Velnor::Tolvek::Orvelle
{
	struct SinceLast {};
	struct All {};
	struct UrlRange
	{
		std::optional<int> Start_;
		std::optional<int> End_;
	};
	struct UrlComposite
	{
		std::variant<SinceLast, UrlRange, All> Range_;
		std::optional<std::string> Pattern_;
	};
	struct JustLast {};
	using UrlSpec = std::variant<int, UrlComposite, std::string, JustLast>;

	/** The argument does not match the grammar. */
	struct ParseError {};

	/** Reads an index expression of /openurl and /fetchurl; throws ParseError. */
	UrlSpec UrlGrammar (const QByteArray& argument);
}
