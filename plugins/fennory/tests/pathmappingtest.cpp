/*
 * Checks how a request target becomes a file path under a home directory. Each test slot runs once
 * per row of the slot of the same name ending in _data. Mapped rows give the exact path, refused
 * rows must throw AccessDeniedException, and the hidden rows test IsHiddenPath alone. The last
 * pair compares two routes over the same input: MapTarget on the raw bytes must agree with
 * ParseTarget, MapPath and IsHiddenPath run in turn, in result and in refusal.
 */
#include <QtTest>
#include "pathmapping.h"
#include "requestparse.h"

using namespace Velnor::Fennory;

// The traversal corpus: no target leads outside home.
class PathMappingTest : public QObject
{
	Q_OBJECT

	const QString Home_ = "/srv/users/Alice";
private slots:
	void mapped_data ()
	{
		QTest::addColumn<QByteArray> ("target");
		QTest::addColumn<QString> ("expected");

		QTest::newRow ("root") << QByteArray { "/" } << Home_ + "/";
		QTest::newRow ("empty") << QByteArray {} << Home_ + "/";
		QTest::newRow ("file") << QByteArray { "/docs/report.txt" } << Home_ + "/docs/report.txt";
		// Going up is allowed as long as the result stays inside: /a/../b climbs back to home and
		// ends at b. The next row shows that percent-encoded dots of either case count as the same
		// step.
		QTest::newRow ("dot-dot inside") << QByteArray { "/a/../b" } << Home_ + "/b";
		QTest::newRow ("encoded dot-dot inside") << QByteArray { "/a/%2e%2E/b" } << Home_ + "/b";
		// A backslash is an ordinary file name character here, so this is one odd name directly
		// under home and no climb.
		QTest::newRow ("backslash") << QByteArray { "/..\\..\\etc" } << Home_ + "/..\\..\\etc";
		QTest::newRow ("query ignored") << QByteArray { "/a?x=../../" } << Home_ + "/a";
	}

	void mapped ()
	{
		QFETCH (QByteArray, target);
		QFETCH (QString, expected);
		QCOMPARE (MapPath (QUrl::fromEncoded (target, QUrl::TolerantMode), Home_), expected);
	}

	void refused_data ()
	{
		QTest::addColumn<QByteArray> ("target");

		QTest::newRow ("parent") << QByteArray { "/../" };
		QTest::newRow ("encoded parent") << QByteArray { "/%2e%2e/" };
		QTest::newRow ("upper encoded parent") << QByteArray { "/%2E%2E/etc/passwd" };
		QTest::newRow ("double encoded slash") << QByteArray { "/..%2f..%2fetc/passwd" };
		QTest::newRow ("half encoded") << QByteArray { "/.%2e/.%2e/etc" };
		QTest::newRow ("double slash") << QByteArray { "//etc/passwd" };
		QTest::newRow ("encoded double slash") << QByteArray { "/%2fetc/passwd" };
		// Two steps down and four up end two levels above home, at /srv/etc/passwd, so counting
		// the depth of the start alone would not do.
		QTest::newRow ("deep") << QByteArray { "/a/b/../../../../etc/passwd" };
		// This resolves to /srv/users/Alicex/secret, which begins with the text of home but lies
		// beside it. A prefix check must therefore include the slash after home.
		QTest::newRow ("sibling prefix") << QByteArray { "/../Alicex/secret" };
		// Only the case of one letter separates this directory from home, so the comparison has to
		// be case-sensitive.
		QTest::newRow ("other case") << QByteArray { "/../alice/file" };
		QTest::newRow ("absolute file url") << QByteArray { "file:///etc/passwd" };
		QTest::newRow ("relative dots") << QByteArray { "../../etc/passwd" };
		QTest::newRow ("encoded slash parent") << QByteArray { "%2f..%2f..%2fetc" };
	}

	void refused ()
	{
		QFETCH (QByteArray, target);
		QVERIFY_EXCEPTION_THROWN (MapPath (QUrl::fromEncoded (target, QUrl::TolerantMode), Home_),
				AccessDeniedException);
	}

	void targetMappedAsItsUrl_data ()
	{
		QTest::addColumn<QString> ("home");
		QTest::addColumn<QByteArray> ("target");

		// The rows are the full product of 7 homes and 27 targets, 189 in all. No expected value
		// is stored, because the test works it out by the longer route.
		const QStringList homes { Home_, "/", "/srv/my home", "/srv/50%", "/srv/.u", "/srv/u/", "/srv/\u00fc" };
		const QList<QByteArray> targets
		{
			"/", "", "a", "/docs/report.txt", "/docs/", "/a~b-c_d.e", "/a./b..", "/...", "/a/...",
			"/.ssh/id_rsa", "/docs/.env", "/a/./b", "/a/../b", "/..", "//etc", "/a//b", "/a/", "/a%2fb",
			"/%2e%2e/x", "/a%20b", "/a?x=1", "/a#f", "/a:b", "/\xc3\xbc", "/a b", "/a\\b", "/a%00b",
		};
		for (const auto& home : homes)
			for (const auto& target : targets)
				QTest::addRow ("%s %s", qUtf8Printable (home), target.constData ()) << home << target;
	}

	void targetMappedAsItsUrl ()
	{
		QFETCH (QString, home);
		QFETCH (QByteArray, target);

		// The view borrows the bytes of target, which must stay alive and unchanged until the last
		// call below.
		const std::string_view view { target.constData (), static_cast<std::size_t> (target.size ()) };
		// Stays empty when the longer route refuses the target; MapTarget must then throw as well.
		std::optional<MappedPath> expected;
		try
		{
			const auto& path = MapPath (ParseTarget (view), home);
			expected = MappedPath { path, IsHiddenPath (path, home) };
		}
		catch (const AccessDeniedException&)
		{
		}

		if (!expected)
		{
			QVERIFY_EXCEPTION_THROWN (MapTarget (view, home), AccessDeniedException);
			return;
		}
		const auto& mapped = MapTarget (view, home);
		QCOMPARE (mapped.Path_, expected->Path_);
		QCOMPARE (mapped.Hidden_, expected->Hidden_);
	}

	void hidden_data ()
	{
		QTest::addColumn<QString> ("path");
		QTest::addColumn<bool> ("hidden");

		QTest::newRow ("home") << Home_ + "/" << false;
		QTest::newRow ("file") << Home_ + "/docs/a.txt" << false;
		QTest::newRow ("dotted name inside") << Home_ + "/docs/a.b.txt" << false;
		QTest::newRow ("hidden dir") << Home_ + "/.ssh/id_rsa" << true;
		QTest::newRow ("hidden dir listing") << Home_ + "/.ssh/" << true;
		QTest::newRow ("hidden deep") << Home_ + "/.velnor/core/cookies.txt" << true;
		QTest::newRow ("hidden last") << Home_ + "/docs/.env" << true;
		// No component starts with a dot here: a NUL character alone is enough to make a path
		// hidden.
		QTest::newRow ("nul") << Home_ + "/docs/a" + QChar { 0 } + ".txt" << true;
	}

	void hidden ()
	{
		QFETCH (QString, path);
		QFETCH (bool, hidden);
		QCOMPARE (IsHiddenPath (path, Home_), hidden);
	}
};

QTEST_APPLESS_MAIN (PathMappingTest)
#include "pathmappingtest.moc"
