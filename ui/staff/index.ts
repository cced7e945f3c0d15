export { PersonnelScreen } from './PersonnelScreen';
export { PersonnelForm } from './PersonnelForm';
export { PERSONNEL_ROLES } from './roles';
export { savePersonnelMember, deletePersonnelMember } from './personnel';
