// Moved to the shared forms folder; this path stays for the forms that import it from here.
export { useGuardedSubmit } from '../forms/useGuardedSubmit';
