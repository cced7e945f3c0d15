// The PDF writer and its table layout facility. Only ever reached through a dynamic import
// (see `loadPdfWriter`), so both stay out of the start-up script and load with the first document.
export { jsPDF } from 'jspdf';
export { autoTable } from 'jspdf-autotable';
