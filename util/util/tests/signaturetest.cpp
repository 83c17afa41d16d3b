/*
 * Checks that NormalizeSignature turns the signature text clang writes into the text gcc writes,
 * and leaves gcc's text unchanged. QtTest runs the slots in order, and the table filled by the
 * _data slot drives the slot of the same name once for each row. The helpers in the unnamed
 * namespace expand the macro in a plain function and in a lambda, so the last slot can compare
 * what a real call site yields.
 */
#include <QtTest>
#include <memory>
#include <string>
#include <util/util/signature.h>

// QTest::addColumn looks the column type up in Qt's meta-type system, which needs this declaration
// for std::string.
Q_DECLARE_METATYPE (std::string)

namespace
{
	// The name, return type and parameter types are all part of the text macroAtASite expects, so
	// a change here must be made there too.
	QString Helper (const QByteArray&, const std::shared_ptr<int>&)
	{
		return VELNOR_FUNC_INFO;
	}

	struct Holder
	{
		QString InLambda ()
		{
			// The macro has to expand inside the lambda's body to name the lambda and not
			// InLambda. The int parameter is there to show up as <lambda(int)>, and the trailing
			// (0) calls the lambda at once.
			return [] (int) { return QString { VELNOR_FUNC_INFO }; } (0);
		}
	};
}

class SignatureTest : public QObject
{
	Q_OBJECT
private slots:
	// Each pair: what clang writes for a function, what gcc writes for it.
	void clangToGcc_data ()
	{
		// The column names must match the variable names in QFETCH, and each row streams its
		// values in column order.
		QTest::addColumn<std::string> ("clang");
		QTest::addColumn<std::string> ("gcc");

		// Clang puts the real arguments in the class name, gcc the parameter names. The comma
		// between the two bindings becomes a semicolon, while the one inside QMap<QString, int>
		// must stay a comma.
		QTest::newRow ("class template, two parameters")
				<< std::string { "static void (anonymous namespace)::Two<int, QMap<QString, int>>::F(A, B) [A = int, B = QMap<QString, int>]" }
				<< std::string { "static void {anonymous}::Two<A, B>::F(A, B) [with A = int; B = QMap<QString, int>]" };
		// "short" and "unsigned long" gain an "int" and a new word order. Types such as signed
		// char and long double are spelled alike and must pass through.
		QTest::newRow ("integer spellings")
				<< std::string { "void (anonymous namespace)::Un(unsigned int, unsigned long, short, unsigned short, long long, signed char, long double)" }
				<< std::string { "void {anonymous}::Un(unsigned int, long unsigned int, short int, short unsigned int, long long int, signed char, long double)" };
		// A call operator without a trailing const belongs to a mutable lambda, which gcc marks at
		// the end. Only the innermost operator shows this, so nothing is added for the outer
		// lambda.
		QTest::newRow ("nested lambdas, inner one mutable")
				<< std::string { "auto Outer::G()::(anonymous class)::operator()(const QString &)::(anonymous class)::operator()()" }
				<< std::string { "Outer::G()::<lambda(const QString&)>::<lambda()> mutable" };
		QTest::newRow ("anonymous namespace, references")
				<< std::string { "QString Velnor::Util::(anonymous namespace)::GetPasswordHelper(const QByteArray &, const ICoreProxy_ptr &)" }
				<< std::string { "QString Velnor::Util::{anonymous}::GetPasswordHelper(const QByteArray&, const ICoreProxy_ptr&)" };
		QTest::newRow ("pointer parameter")
				<< std::string { "bool Velnor::Util::(anonymous namespace)::Checker::Corrupt(const char *)" }
				<< std::string { "bool Velnor::Util::{anonymous}::Checker::Corrupt(const char*)" };
		QTest::newRow ("const member")
				<< std::string { "bool Velnor::Util::(anonymous namespace)::Checker::Fn(int) const" }
				<< std::string { "bool Velnor::Util::{anonymous}::Checker::Fn(int) const" };
		QTest::newRow ("function template")
				<< std::string { "bool Velnor::Util::(anonymous namespace)::Read(T &) [T = int]" }
				<< std::string { "bool Velnor::Util::{anonymous}::Read(T&) [with T = int]" };
		QTest::newRow ("function template of a class type")
				<< std::string { "bool Velnor::Util::(anonymous namespace)::Read(T &) [T = QString]" }
				<< std::string { "bool Velnor::Util::{anonymous}::Read(T&) [with T = QString]" };
		QTest::newRow ("constructor")
				<< std::string { "Velnor::Util::Foo::Foo()" }
				<< std::string { "Velnor::Util::Foo::Foo()" };
		QTest::newRow ("virtual, pointers inside templates")
				<< std::string { "virtual void Velnor::Util::Foo::V(QList<QObject *>, QMap<QString, QVariant> *)" }
				<< std::string { "virtual void Velnor::Util::Foo::V(QList<QObject*>, QMap<QString, QVariant>*)" };
		// The space moves from before the star to after it when const follows: "*const *" becomes
		// "* const*".
		QTest::newRow ("static, pointers to const pointers")
				<< std::string { "static int Velnor::Util::Foo::S(char **, const char *const *)" }
				<< std::string { "static int Velnor::Util::Foo::S(char**, const char* const*)" };
		// Clang repeats the target type as a return type in front, and that leading "bool" has to
		// go.
		QTest::newRow ("conversion operator")
				<< std::string { "bool Velnor::Util::Foo::operator bool() const" }
				<< std::string { "Velnor::Util::Foo::operator bool() const" };
		QTest::newRow ("returned reference")
				<< std::string { "Velnor::Util::Foo &Velnor::Util::Foo::operator<<(int)" }
				<< std::string { "Velnor::Util::Foo& Velnor::Util::Foo::operator<<(int)" };
		QTest::newRow ("rvalue reference")
				<< std::string { "void Velnor::Util::Foo::R(QString &&)" }
				<< std::string { "void Velnor::Util::Foo::R(QString&&)" };
		QTest::newRow ("lambda")
				<< std::string { "auto Velnor::Util::Foo::Lam()::(anonymous class)::operator()(int) const" }
				<< std::string { "Velnor::Util::Foo::Lam()::<lambda(int)>" };
		QTest::newRow ("lambda without parameters")
				<< std::string { "auto Velnor::Util::Foo::Lam()::(anonymous class)::operator()() const" }
				<< std::string { "Velnor::Util::Foo::Lam()::<lambda()>" };
		// The return type is respelled by the same rules as the parameters.
		QTest::newRow ("unsigned long long return")
				<< std::string { "unsigned long long Velnor::Util::Foo::U(unsigned int, long)" }
				<< std::string { "long long unsigned int Velnor::Util::Foo::U(unsigned int, long int)" };
		// The parenthesized declarators keep their spacing, unlike a plain trailing & or *.
		QTest::newRow ("array and function pointer")
				<< std::string { "void Velnor::Util::Foo::Arr(int (&)[3], void (*)(int))" }
				<< std::string { "void Velnor::Util::Foo::Arr(int (&)[3], void (*)(int))" };
		QTest::newRow ("class template member")
				<< std::string { "void Velnor::Util::Tpl<QString>::M(const T &) [T = QString]" }
				<< std::string { "void Velnor::Util::Tpl<T>::M(const T&) [with T = QString]" };
		// The argument itself ends in a bracket, so the whole of std::shared_ptr<int> must be
		// matched before it is replaced by T.
		QTest::newRow ("class template member, nested arguments")
				<< std::string { "void Velnor::Util::Tpl<std::shared_ptr<int>>::M(const T &) [T = std::shared_ptr<int>]" }
				<< std::string { "void Velnor::Util::Tpl<T>::M(const T&) [with T = std::shared_ptr<int>]" };
		// The >> here is an operator's name and must not be split as closing template brackets are
		// in the "nested template arguments" row.
		QTest::newRow ("free operator")
				<< std::string { "QDataStream &operator>>(QDataStream &, Velnor::Util::Foo &)" }
				<< std::string { "QDataStream& operator>>(QDataStream&, Velnor::Util::Foo&)" };
		QTest::newRow ("destructor")
				<< std::string { "Velnor::Util::Foo::~Foo()" }
				<< std::string { "Velnor::Util::Foo::~Foo()" };
		QTest::newRow ("nested template arguments")
				<< std::string { "void Velnor::S(const QList<QPair<QString, QString>> &)" }
				<< std::string { "void Velnor::S(const QList<QPair<QString, QString> >&)" };
		// The leading :: of a global type is dropped.
		QTest::newRow ("global scope type")
				<< std::string { "int Velnor::Util::(anonymous namespace)::H(const ::ICoreProxy_ptr &)" }
				<< std::string { "int Velnor::Util::{anonymous}::H(const ICoreProxy_ptr&)" };
	}

	void clangToGcc ()
	{
		QFETCH (std::string, clang);
		QFETCH (std::string, gcc);

		// Both sides are converted to QString so that a failed comparison prints the two texts.
		QCOMPARE (QString::fromStdString (Velnor::Util::NormalizeSignature (clang)), QString::fromStdString (gcc));
		// gcc's form is already the one form.
		QCOMPARE (QString::fromStdString (Velnor::Util::NormalizeSignature (gcc)), QString::fromStdString (gcc));
	}

	// Whichever compiler built this test.
	void macroAtASite ()
	{
		// Helper never reads its arguments, so an empty array and a null pointer will do.
		QCOMPARE (Helper ({}, {}), QString { "QString {anonymous}::Helper(const QByteArray&, const std::shared_ptr<int>&)" });
		QCOMPARE (Holder {}.InLambda (), QString { "{anonymous}::Holder::InLambda()::<lambda(int)>" });

		// The text stays put: the same pointer for the same signature.
		const char * const first = Velnor::Util::Signature ("void f(int &)");
		QCOMPARE (Velnor::Util::Signature ("void f(int &)"), first);
		QCOMPARE (QByteArray { first }, QByteArray { "void f(int&)" });
	}
};

// No GUI is needed, so this main creates just a QCoreApplication. The .moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN (SignatureTest)
#include "signaturetest.moc"
