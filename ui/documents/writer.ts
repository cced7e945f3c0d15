// The PDF writer and its table layout facility, imported by the page helpers.
export { jsPDF } from 'jspdf';
export { autoTable } from 'jspdf-autotable';
