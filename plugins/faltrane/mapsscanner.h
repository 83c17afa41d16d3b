#pragma once

#include <cstddef>
#include <cstdint>

namespace Velnor::Faltrane
{
	/** Finds the file that maps an address in the lines of /proc/<pid>/maps.
	 *
	 * The lines are fed in chunks of any size. Nothing is allocated, so it
	 * runs in a signal handler. Only a path beginning with "/" counts as a
	 * file: anonymous memory, "[stack]" or "[vdso]" give an empty result.
	 */
	class MapsScanner
	{
	public:
		static constexpr size_t LineCapacity = 4096 + 256;
	private:
		const uintptr_t Address_;
		char *const Out_;
		const size_t OutSize_;

		char Line_ [LineCapacity];
		size_t LineLength_ = 0;
		bool Done_ = false;
	public:
		/** The result goes into out (zero-terminated, cut to outSize). */
		MapsScanner (uintptr_t address, char *out, size_t outSize);

		void Feed (const char *data, size_t size);

		/** Takes a last line without its line break. */
		void Finish ();

		/** Whether the line of the address has been seen. */
		bool IsDone () const;
	private:
		void ParseLine ();
	};

	/** The file that maps the address in this process, or an empty text.
	 *
	 * It reads /proc/self/maps with open() and read() only.
	 */
	void FindMappedFile (uintptr_t address, char *out, size_t outSize);
}
