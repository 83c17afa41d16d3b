/*
 * Reads the options that the crash handler passes to the report program into a CrashCmdLine.
 * Parsing, conversion and the check for required options come first, and each failure there ends
 * in the help text and an exit; the record is filled from values known to be valid.
 */
#include "crashcmdline.h"
#include <cstdlib>
#include <iostream>
#include <boost/program_options.hpp>
#include <QByteArray>

namespace po = boost::program_options;

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		const char *const WebAddress = "https://velnor.morvane.org";

		// It must not return: the catch blocks rely on it, as the code after them reads the
		// required values.
		[[noreturn]] void PrintHelpAndExit (const po::options_description& desc)
		{
			std::cout << "Velnor (" << WebAddress << ")" << std::endl << std::endl;
			std::cout << "This is the crash handler process and it is not "
					<< "intended to be run manually." << std::endl << std::endl;
			std::cout << desc << std::endl;
			std::exit (3);
		}

		// An absent option gives a null string; as() on an empty value would throw.
		QString GetString (const po::variables_map& vm, const char *name)
		{
			return vm.count (name) ?
					QString::fromStdString (vm [name].as<std::string> ()) :
					QString {};
		}
	}

	CrashCmdLine ParseCommandLine (int argc, char **argv)
	{
		po::options_description desc { "Known options" };
		desc.add_options ()
				("signal", po::value<int> (), "the signal that triggered the crash handler")
				("pid", po::value<quint64> ()->required (), "the PID of the crashed process")
				("path", po::value<std::string> ()->required (), "the application path of the crashed process")
				("version", po::value<std::string> ()->required (), "the Velnor version at the moment of the crash")
				("cmdline", po::value<std::string> (), "the command line Velnor was started with")
				("exception-info", po::value<std::string> (), "additional exception information encoded in base64")
				("help", "show help message");

		po::variables_map vm;
		try
		{
			const auto& parsed = po::command_line_parser (argc, argv)
					.options (desc)
					.allow_unregistered ()
					.run ();
			// Values are converted here, so "--pid abc" throws at this point.
			po::store (parsed, vm);

			// Stands before notify(), which checks the required options: "--help" alone is then no
			// error.
			if (vm.count ("help"))
				PrintHelpAndExit (desc);

			po::notify (vm);
		}
		catch (const po::required_option& e)
		{
			// required_option derives from po::error, so its handler has to come first.
			std::cout << "required option missing" << std::endl << e.what () << std::endl;
			PrintHelpAndExit (desc);
		}
		catch (const po::error& e)
		{
			std::cout << "invalid options" << std::endl << e.what () << std::endl;
			PrintHelpAndExit (desc);
		}

		CrashCmdLine result;
		if (vm.count ("signal"))
			result.Signal_ = vm ["signal"].as<int> ();
		// notify() has made sure that a value is there. The type given to as() must be the one
		// declared above, or the cast throws.
		result.PID_ = vm ["pid"].as<quint64> ();
		result.AppPath_ = GetString (vm, "path");
		result.Version_ = GetString (vm, "version");
		result.Cmdline_ = GetString (vm, "cmdline");

		if (vm.count ("exception-info"))
		{
			const auto& base64 = QByteArray::fromStdString (vm ["exception-info"].as<std::string> ());
			// The text ends at the first zero byte (QString::fromUtf8 stops there).
			result.ExInfo_ = QString::fromUtf8 (QByteArray::fromBase64 (base64));
		}
		return result;
	}
}
